// The double's own checks: its log, scripts, create modes, counters and the
// load-failure variants, reached with dlopen/dlsym on the built files as the
// code under test reaches them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fakecopt/control.h"
#include "copt_abi/entry_points.h"

namespace {

// Each variant has its own directory, and the file name is the same in all of them.
std::string library(const std::string& variant) { return std::string(FAKECOPT_ROOT) + "/" + variant + "/lib/libcopt.so"; }

// Every entry point and control function of the "ok" variant, resolved once;
// the library stays open for the whole run.
struct Fake {
    // Must stay the first member: initialisers run in declaration order and every pointer below is
    // resolved through this handle. RTLD_LOCAL keeps the library's symbols out of the global
    // scope, so variants exporting the same names do not mix.
    void* handle = dlopen(library("ok").c_str(), RTLD_LAZY | RTLD_LOCAL);

    // Gives null when the library did not open or lacks the name, so building a Fake never fails
    // by itself; SetUp reports the problem.
    template <class Function>
    Function* resolve(const char* name) const {
        return handle == nullptr ? nullptr : reinterpret_cast<Function*>(dlsym(handle, name));
    }

// Expands the entry-point list into one typed pointer per function, named like the function. The
// control macro below takes its types from decltype, which does not evaluate its operand, so the
// test binary needs no link to the double.
#define FAKECOPT_ENTRY(name, parameters) name##_fn* name = resolve<name##_fn>(#name);
    NAX_COPT_ENTRY_POINTS(FAKECOPT_ENTRY)
#undef FAKECOPT_ENTRY
#define FAKECOPT_CONTROL(name) decltype(&fakecopt_##name) name = resolve<decltype(fakecopt_##name)>("fakecopt_" #name);
    FAKECOPT_CONTROL(reset)
    FAKECOPT_CONTROL(calls_json)
    FAKECOPT_CONTROL(call_count)
    FAKECOPT_CONTROL(fail)
    FAKECOPT_CONTROL(set_message)
    FAKECOPT_CONTROL(fail_retcode_msg)
    FAKECOPT_CONTROL(set_create_mode)
    FAKECOPT_CONTROL(set_int_attr)
    FAKECOPT_CONTROL(set_dbl_attr)
    FAKECOPT_CONTROL(set_solution)
    FAKECOPT_CONTROL(set_row_duals)
    FAKECOPT_CONTROL(set_reduced_costs)
    FAKECOPT_CONTROL(live_envs)
    FAKECOPT_CONTROL(live_probs)
    FAKECOPT_CONTROL(lifecycle_json)
    FAKECOPT_CONTROL(prob_json)
#undef FAKECOPT_CONTROL
};

// Built on first use and then shared by the tests, so they all talk to one loaded instance and its
// state. That is why the fixture resets it before and after each test.
const Fake& fake() {
    static const Fake instance;
    return instance;
}

// A reset double with one environment and one problem (both number 1) whose
// creation is already forgotten by the log; both are deleted afterwards.
class FakeCoptTest : public ::testing::Test {
protected:
    // The assertions on the handle and on a resolved pointer come before the first call through
    // one. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_NE(fake().handle, nullptr) << dlerror();
        ASSERT_NE(fake().prob_json, nullptr);
        // Clears what came before and restarts numbering, so that the two handles created next are
        // both number 1.
        fake().reset();
        ASSERT_EQ(fake().COPT_CreateEnv(&env), 0);
        ASSERT_EQ(fake().COPT_CreateProb(env, &prob), 0);
        // Drops the creation calls from the log while the handles stay alive. The next handle
        // created is therefore number 1 as well.
        fake().reset();
    }
    // Deletes the problem before its environment, skipping handles a test has already cleared. The
    // zero counts make a leaked handle fail the test that leaked it, and the last reset removes
    // leftover scripts.
    void TearDown() override {
        if (prob != nullptr) fake().COPT_DeleteProb(&prob);
        if (env != nullptr) fake().COPT_DeleteEnv(&env);
        EXPECT_EQ(fake().live_probs(), 0);
        EXPECT_EQ(fake().live_envs(), 0);
        fake().reset();
    }

    // Two columns "x" (continuous, [0, 1e30]) and "y" (integer, [-inf, 4]).
    void add_two_columns() {
        const double lb[] = {0.0, -INFINITY};
        const double ub[] = {1e30, 4.0};
        const char* names[] = {"x", "y"};
        // "CI" holds one type letter per column. A failed ASSERT in a helper leaves only the
        // helper, so the calling test would go on.
        ASSERT_EQ(fake().COPT_AddCols(prob, 2, nullptr, nullptr, nullptr, nullptr, nullptr, "CI", lb, ub, names), 0);
    }

    // Copies the text at once, because the returned pointer is good only until the next control
    // call.
    static std::string calls() { return fake().calls_json(); }

    copt_env* env = nullptr;
    copt_prob* prob = nullptr;
};

TEST_F(FakeCoptTest, LogsEachCallWithItsArgumentsAndCode) {
    const int beg[] = {0, 1};
    const int cnt[] = {1, 1};
    const int idx[] = {0, 1};
    const double val[] = {0.1, -2.5};
    const double lb[] = {-1e30, 1.0};
    const double ub[] = {12.0, NAN};
    const char* names[] = {"c\"0", "c\xff"};
    add_two_columns();
    ASSERT_EQ(fake().COPT_AddRows(prob, 2, beg, cnt, idx, val, nullptr, lb, ub, names), 0);
    // The comparison is on exact text, so it also fixes the field order and number format: 0.1
    // appears with 17 significant digits, and -1e30 stays distinct from -Infinity. Only two calls
    // appear, since SetUp cleared the log.
    EXPECT_EQ(calls(),
              R"([{"fn":"COPT_AddCols","prob":1,"n":2,"obj":null,"beg":null,"cnt":null,"idx":null,"val":null,)"
              R"("types":"CI","lb":[0.0,-Infinity],"ub":[1e+30,4.0],"names":["x","y"],"rc":0},)"
              R"({"fn":"COPT_AddRows","prob":1,"n":2,"beg":[0,1],"cnt":[1,1],"idx":[0,1],)"
              R"("val":[0.10000000000000001,-2.5],"senses":null,"lb":[-1e+30,1.0],"ub":[12.0,NaN],)"
              R"("names":["c\"0","c\u00ff"],"rc":0}])");
    EXPECT_EQ(fake().call_count("COPT_AddRows"), 1);
    EXPECT_EQ(fake().call_count("COPT_Solve"), 0);
}

TEST_F(FakeCoptTest, ProblemKeepsWhatItWasGiven) {
    add_two_columns();
    const int beg[] = {0};
    const int cnt[] = {2};
    const int idx[] = {1, 0};
    const double val[] = {3.0, 1.0};
    const double rhs[] = {5.0};
    // With sense "G" the first bound array serves as the right-hand side: 5.0 becomes the lower
    // bound and the upper bound is 1e+30. The entries keep the order given, column 1 before column
    // 0.
    ASSERT_EQ(fake().COPT_AddRows(prob, 1, beg, cnt, idx, val, "G", rhs, nullptr, nullptr), 0);
    const int obj_cols[] = {1};
    const double obj[] = {2.0};
    ASSERT_EQ(fake().COPT_SetColObj(prob, 1, obj_cols, obj), 0);
    ASSERT_EQ(fake().COPT_SetObjConst(prob, 0.5), 0);
    ASSERT_EQ(fake().COPT_SetObjSense(prob, -1), 0);
    ASSERT_EQ(fake().COPT_SetIntParam(prob, "Logging", 0), 0);
    ASSERT_EQ(fake().COPT_SetDblParam(prob, "TimeLimit", 30.0), 0);
    EXPECT_EQ(std::string(fake().prob_json(1)),
              R"({"cols":[{"name":"x","type":"C","lb":0.0,"ub":1e+30,"obj":0.0},)"
              R"({"name":"y","type":"I","lb":-Infinity,"ub":4.0,"obj":2.0}],)"
              R"("rows":[{"name":null,"lb":5.0,"ub":1e+30,"entries":[[1,3.0],[0,1.0]]}],)"
              R"("obj_const":0.5,"obj_sense":-1,"int_params":{"Logging":0},"dbl_params":{"TimeLimit":30.0},"mip_starts":[],)"
              R"("quad_terms":[]})");
    // An unknown problem number gives the text "null", not a null pointer.
    EXPECT_EQ(std::string(fake().prob_json(2)), "null");
}

TEST_F(FakeCoptTest, ScriptedFailureReturnsItsCodeAndChangesNothing) {
    // One scripted failure: the first COPT_AddCols below returns 7 and the identical second one
    // succeeds, which shows that the script and not the arguments caused the failure.
    fake().fail("COPT_AddCols", 7, 1);
    const char* before = fake().prob_json(1);
    // The copy must be made before the next control call, which may invalidate the pointer.
    const std::string empty = before;
    const double lb[] = {0.0};
    EXPECT_EQ(fake().COPT_AddCols(prob, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, lb, nullptr, nullptr), 7);
    EXPECT_EQ(std::string(fake().prob_json(1)), empty);
    EXPECT_EQ(fake().COPT_AddCols(prob, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, lb, nullptr, nullptr), 0);
    // A failed call is logged too, with the code it returned.
    EXPECT_NE(calls().find(R"("rc":7})"), std::string::npos);

    // A negative count keeps failing until it is replaced, so two calls are tried; the script with
    // code 0 and count 0 then ends it.
    fake().fail("COPT_Solve", 5, -1);
    EXPECT_EQ(fake().COPT_Solve(prob), 5);
    EXPECT_EQ(fake().COPT_Solve(prob), 5);
    fake().fail("COPT_Solve", 0, 0);
    EXPECT_EQ(fake().COPT_Solve(prob), 0);
}

TEST_F(FakeCoptTest, RetcodeMessagesAreScripted) {
    // Starts with other text so that the empty message for code 8 is seen to be written, not just
    // left over.
    char buffer[8] = "garbage";
    fake().set_message(7, "bad rows here");
    EXPECT_EQ(fake().COPT_GetRetcodeMsg(7, buffer, sizeof buffer), 0);
    // The 8 bytes hold 7 characters and the terminator, so "bad rows here" is cut to "bad row".
    EXPECT_STREQ(buffer, "bad row");  // truncated to the buffer
    EXPECT_EQ(fake().COPT_GetRetcodeMsg(8, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // From here the lookup itself fails with 12, although code 7 still has a message.
    fake().fail_retcode_msg(12);
    EXPECT_EQ(fake().COPT_GetRetcodeMsg(7, buffer, sizeof buffer), 12);
    EXPECT_NE(calls().find(R"({"fn":"COPT_GetRetcodeMsg","code":7,"size":8,"rc":12})"), std::string::npos);
}

TEST_F(FakeCoptTest, AttributesHaveDefaultsAndScriptedValues) {
    add_two_columns();
    int value = -1;
    EXPECT_EQ(fake().COPT_GetIntAttr(prob, "Status", &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(fake().COPT_GetIntAttr(prob, "Cols", &value), 0);
    EXPECT_EQ(value, 2);
    fake().set_int_attr("HasSol", 0);
    EXPECT_EQ(fake().COPT_GetIntAttr(prob, "HasSol", &value), 0);
    EXPECT_EQ(value, 0);
    // A marker value: the unknown name must return 3 and leave the caller's variable alone. The
    // log shows both sides, "initial" 9 as passed in and "value" null because nothing was written.
    value = 9;
    EXPECT_EQ(fake().COPT_GetIntAttr(prob, "Nonsense", &value), 3);
    EXPECT_EQ(value, 9);
    double objective = 0.0;
    fake().set_dbl_attr("ObjVal", 2.5);
    EXPECT_EQ(fake().COPT_GetDblAttr(prob, "ObjVal", &objective), 0);
    EXPECT_EQ(objective, 2.5);
    EXPECT_NE(calls().find(R"("name":"Nonsense","initial":9,"value":null,"rc":3})"), std::string::npos);
}

TEST_F(FakeCoptTest, SolutionUsesScriptedValuesThenHalfTheIndex) {
    add_two_columns();
    // The second call appends, giving four columns. With one scripted value the solution is 7.0,
    // then 0.5 * 1, 0.5 * 2 and 0.5 * 3.
    add_two_columns();
    const double scripted[] = {7.0};
    fake().set_solution(scripted, 1);
    std::vector<double> values(4, -1.0);
    EXPECT_EQ(fake().COPT_GetSolution(prob, values.data()), 0);
    EXPECT_EQ(values, (std::vector<double>{7.0, 0.5, 1.0, 1.5}));
    // Forgets the scripted solution but not the columns, so column 0 falls back to 0.5 * 0 = 0.0
    // and there are still four values.
    fake().reset();
    std::vector<double> reduced(4, -1.0);
    // The two null pointers ask for no slack and no duals. Reduced costs were never scripted, so
    // the -1.0 markers must turn into zeros.
    EXPECT_EQ(fake().COPT_GetLpSolution(prob, values.data(), nullptr, nullptr, reduced.data()), 0);
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(reduced, std::vector<double>(4, 0.0));
    EXPECT_EQ(calls(), R"([{"fn":"COPT_GetLpSolution","prob":1,"values_null":false,"slack_null":true,)"
                       R"("dual_null":true,"redcost_null":false,"rc":0}])");
}

TEST_F(FakeCoptTest, LpSolutionWritesActivitiesAndScriptedDualsWhereAsked) {
    add_two_columns();
    // Row r0 takes entries 0 and 1, which are 2.0 on column 0 and -1.0 on column 1; r1 takes entry
    // 2, which is 3.0 on column 1.
    const int begin[] = {0, 2};
    const int count[] = {2, 1};
    const int cols[] = {0, 1, 1};
    const double elements[] = {2.0, -1.0, 3.0};
    const double lower[] = {-1e30, 0.0};
    const double upper[] = {5.0, 1e30};
    const char* names[] = {"r0", "r1"};
    ASSERT_EQ(fake().COPT_AddRows(prob, 2, begin, count, cols, elements, nullptr, lower, upper, names), 0);
    const double solution[] = {1.5, 4.0};
    fake().set_solution(solution, 2);
    const double duals[] = {-2.0};
    fake().set_row_duals(duals, 1);
    const double reduced[] = {0.5, 0.25};
    fake().set_reduced_costs(reduced, 2);
    std::vector<double> values(2), slack(2), row_dual(2, -1.0), reduced_cost(2, -1.0);
    EXPECT_EQ(fake().COPT_GetLpSolution(prob, values.data(), slack.data(), nullptr, nullptr), 0);
    // At the solution (1.5, 4.0) the activities are 2.0 * 1.5 - 4.0 = -1.0 and 3.0 * 4.0 = 12.0.
    // These values are exact in binary, so plain equality works.
    EXPECT_EQ(slack, (std::vector<double>{2.0 * 1.5 - 4.0, 3.0 * 4.0}));
    EXPECT_EQ(fake().COPT_GetLpSolution(prob, values.data(), nullptr, row_dual.data(), reduced_cost.data()), 0);
    // One dual was scripted for two rows, so the second is 0.0, written over the -1.0 marker.
    EXPECT_EQ(row_dual, (std::vector<double>{-2.0, 0.0}));
    EXPECT_EQ(reduced_cost, (std::vector<double>{0.5, 0.25}));
}

// Deletes the second problem, then the fixture's own, then the environment. The log has
// "delete_prob 1" twice because the fixture's problem was numbered before the last reset and the
// second one after it.
TEST_F(FakeCoptTest, LifecycleIsNumberedAndOrdered) {
    copt_prob* second = nullptr;
    ASSERT_EQ(fake().COPT_CreateProb(env, &second), 0);
    EXPECT_EQ(fake().live_probs(), 2);
    ASSERT_EQ(fake().COPT_DeleteProb(&second), 0);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(fake().COPT_DeleteProb(&prob), 0);
    ASSERT_EQ(fake().COPT_DeleteEnv(&env), 0);
    // Numbering restarted at the fixture's reset, so the new problem is 1 again.
    EXPECT_EQ(std::string(fake().lifecycle_json()),
              R"(["create_prob 1 env 1","delete_prob 1","delete_prob 1","delete_env 1"])");
    EXPECT_EQ(fake().COPT_DeleteEnv(&env), 1);  // already gone: refused, not freed twice
}

struct CreateModeCase {
    int mode;
    int rc;
    bool handle_written;
};

// Adds the parameter through WithParamInterface because FakeCoptTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class CreateModeTest : public FakeCoptTest, public ::testing::WithParamInterface<CreateModeCase> {};

TEST_P(CreateModeTest, CreateEnvAndCreateProbFollowTheMode) {
    const CreateModeCase c = GetParam();
    fake().set_create_mode("COPT_CreateEnv", c.mode);
    fake().set_create_mode("COPT_CreateProb", c.mode);
    copt_env* other_env = nullptr;
    copt_prob* other_prob = nullptr;
    EXPECT_EQ(fake().COPT_CreateEnv(&other_env), c.rc);
    // Uses the fixture's environment, since other_env is null in mode 1.
    EXPECT_EQ(fake().COPT_CreateProb(env, &other_prob), c.rc);
    EXPECT_EQ(other_env != nullptr, c.handle_written);
    EXPECT_EQ(other_prob != nullptr, c.handle_written);
    // The fixture's own handle accounts for one of each, so a newly written handle makes two.
    EXPECT_EQ(fake().live_envs(), c.handle_written ? 2 : 1);
    EXPECT_EQ(fake().live_probs(), c.handle_written ? 2 : 1);
    const std::string number = c.handle_written ? "1" : "null";
    EXPECT_NE(calls().find(R"({"fn":"COPT_CreateEnv","env":)" + number), std::string::npos);
    // A handle is deleted whenever one was written, even if the create call returned 99; otherwise
    // the counts in TearDown would not reach zero.
    if (other_prob != nullptr) fake().COPT_DeleteProb(&other_prob);
    if (other_env != nullptr) fake().COPT_DeleteEnv(&other_env);
}

INSTANTIATE_TEST_SUITE_P(Modes, CreateModeTest,
                         ::testing::Values(CreateModeCase{0, 0, true}, CreateModeCase{1, 0, false},
                                           CreateModeCase{2, 99, true}));

// Bad input from the caller gets a code, never a crash, and is still logged.
struct BadInputCase {
    const char* name;
    const char* fn;
    int rc;
    int (*call)(copt_prob* prob);
};

class BadInputTest : public FakeCoptTest, public ::testing::WithParamInterface<BadInputCase> {};

// Three things are checked per case: the return code, that the refused call was still counted, and
// that the problem is as empty as when it was created.
TEST_P(BadInputTest, IsRefusedWithACodeAndLogged) {
    const BadInputCase c = GetParam();
    EXPECT_EQ(c.call(prob), c.rc);
    EXPECT_EQ(fake().call_count(c.fn), 1);
    EXPECT_EQ(std::string(fake().prob_json(1)), R"({"cols":[],"rows":[],"obj_const":0.0,"obj_sense":1,)"
                                                R"("int_params":{},"dbl_params":{},"mip_starts":[],"quad_terms":[]})");
}

const double kOne[] = {1.0};
const int kZero[] = {0};
const int kOneInt[] = {1};

// A null problem gives 1 and the other bad arguments give 2. The last argument turns each case's
// name into the test's suffix, so names must be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInputCase{"NullProblem", "COPT_Solve", 1, [](copt_prob*) { return fake().COPT_Solve(nullptr); }},
        BadInputCase{"NullProblemAddress", "COPT_DeleteProb", 2,
                     [](copt_prob*) { return fake().COPT_DeleteProb(nullptr); }},
        BadInputCase{"NegativeColumnCount", "COPT_AddCols", 2,
                     [](copt_prob* p) {
                         return fake().COPT_AddCols(p, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
                     }},
        BadInputCase{"UnknownColumnType", "COPT_AddCols", 2,
                     [](copt_prob* p) {
                         return fake().COPT_AddCols(p, 1, nullptr, nullptr, nullptr, nullptr, nullptr, "Z", nullptr,
                                                    nullptr, nullptr);
                     }},
        BadInputCase{"RowsWithoutBounds", "COPT_AddRows", 2,
                     [](copt_prob* p) {
                         return fake().COPT_AddRows(p, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
                     }},
        BadInputCase{"RowEntryOutOfRange", "COPT_AddRows", 2,
                     [](copt_prob* p) {
                         // The arrays are well formed, one entry starting at 0 and pointing at
                         // column 0, but the problem has no columns, so even index 0 is out of
                         // range.
                         return fake().COPT_AddRows(p, 1, kZero, kOneInt, kZero, kOne, nullptr, kOne, kOne, nullptr);
                     }},
        BadInputCase{"ObjectiveNullArrays", "COPT_SetColObj", 2,
                     [](copt_prob* p) { return fake().COPT_SetColObj(p, 1, nullptr, nullptr); }},
        BadInputCase{"UnknownSense", "COPT_SetObjSense", 2,
                     [](copt_prob* p) { return fake().COPT_SetObjSense(p, 0); }},
        BadInputCase{"NullParamName", "COPT_SetIntParam", 2,
                     [](copt_prob* p) { return fake().COPT_SetIntParam(p, nullptr, 1); }},
        BadInputCase{"NullAttrAddress", "COPT_GetIntAttr", 2,
                     [](copt_prob* p) { return fake().COPT_GetIntAttr(p, "Status", nullptr); }},
        BadInputCase{"NullRetcodeBuffer", "COPT_GetRetcodeMsg", 2,
                     [](copt_prob*) { return fake().COPT_GetRetcodeMsg(1, nullptr, 10); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening a loaded file again returns the same handle and raises its reference count. The dlclose
// gives back only this extra reference, so fake() keeps its library.
TEST(FakeCoptVariants, OkVariantIsTheInstanceThatDlopenReturns) {
    void* again = dlopen(library("ok").c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, fake().handle);
    dlclose(again);
}

// Which names a variant lacks; a missing name must not take the others with it.
struct VariantCase {
    const char* variant;
    std::vector<const char*> missing;
    const char* present;
};

class FakeCoptVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(FakeCoptVariantTest, LacksExactlyItsNames) {
    const VariantCase c = GetParam();
    void* handle = dlopen(library(c.variant).c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : c.missing) {
        // Clears any earlier error, so that the message checked after dlsym belongs to this
        // lookup. A null result alone would not prove that the name is absent.
        dlerror();
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
        EXPECT_NE(dlerror(), nullptr) << name;
    }
    EXPECT_NE(dlsym(handle, c.present), nullptr);
    // The control functions must be there even in a variant that lacks entry points.
    EXPECT_NE(dlsym(handle, "fakecopt_reset"), nullptr);
    dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, FakeCoptVariantTest,
    ::testing::Values(VariantCase{"missing-setobjsense", {"COPT_SetObjSense", "COPT_GetSolution"}, "COPT_SetObjConst"},
                      VariantCase{"missing-banner", {"COPT_GetBanner"}, "COPT_GetRetcodeMsg"}));

// Here the symbol exists but its value is null, so dlsym returns null and dlerror stays silent.
// Code that looks only at dlerror would take COPT_Update as found.
TEST(FakeCoptVariants, NullSymbolResolvesToNullWithoutAnError) {
    void* handle = dlopen(library("null-symbol").c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    dlerror();
    EXPECT_EQ(dlsym(handle, "COPT_Update"), nullptr);
    EXPECT_EQ(dlerror(), nullptr);
    EXPECT_NE(dlsym(handle, "COPT_Solve"), nullptr);
    dlclose(handle);
}

TEST(FakeCoptVariants, UnloadableIsAFileThatDlopenRefuses) {
    const std::string path = library("unloadable");
    // Opening the file first proves that it exists, so the refusal by dlopen comes from its
    // content and not from a wrong path.
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL), nullptr);
    EXPECT_NE(dlerror(), nullptr);
}

}  // namespace
