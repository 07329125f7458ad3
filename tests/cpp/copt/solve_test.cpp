/*
 * Checks what optimize reads back from COPT and what it leaves in the cache. After the solve it
 * reads the status and whether a solution exists; only with a solution does it go on to the
 * problem kind, the values and the objective. The status and solution flag together give the
 * termination code. A failure at any tested step leaves no results, not even those of an earlier
 * solve. The tests script the fake library's attributes first, then compare its call log and the
 * optimizer's getters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using test_support::Json;

namespace {

// One COPT status with the code expected when a solution exists and when it does not.
struct StatusCase {
    int status;
    int code_with_solution;
    int code_without_solution;
};

class TerminationCodeTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TerminationCodeTest, MapsStatusAndSolutionPresence) {
    EXPECT_EQ(nax::copt::termination_code(GetParam().status, true), static_cast<std::uint32_t>(GetParam().code_with_solution));
    EXPECT_EQ(nax::copt::termination_code(GetParam().status, false),
              static_cast<std::uint32_t>(GetParam().code_without_solution));
}

// Statuses 1 and 20 give code 1, 2 and 21 give 2, and 3 gives 3, with or without a solution. For
// 6, 7, 8, 10, 11 and 12 the solution decides: 4 with one, 0 without. The remaining rows,
// including the negative status, fall back to 0.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TerminationCodeTest,
    ::testing::Values(StatusCase{1, 1, 1}, StatusCase{20, 1, 1}, StatusCase{2, 2, 2}, StatusCase{21, 2, 2},
                      StatusCase{3, 3, 3}, StatusCase{6, 4, 0}, StatusCase{7, 4, 0}, StatusCase{8, 4, 0},
                      StatusCase{10, 4, 0}, StatusCase{11, 4, 0}, StatusCase{12, 4, 0}, StatusCase{0, 0, 0},
                      StatusCase{4, 0, 0}, StatusCase{5, 0, 0}, StatusCase{9, 0, 0}, StatusCase{13, 0, 0},
                      StatusCase{19, 0, 0}, StatusCase{22, 0, 0}, StatusCase{-1, 0, 0}));

class OptimizeTest : public test_support::OptimizerTest {
protected:
    void with_variables(std::uint64_t n) {
        ASSERT_TRUE(opt->add_variables(n, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        fake().reset();
    }
    // Scripts the four attributes that optimize may read. ObjVal is set even when has_solution is
    // 0, so a test can show that the value is then ignored.
    void report(int status, int has_solution, int is_mip, double objective) const {
        fake().set_int_attr("Status", status);
        fake().set_int_attr("HasSol", has_solution);
        fake().set_int_attr("IsMIP", is_mip);
        fake().set_dbl_attr("ObjVal", objective);
    }
};

// One scripted report with the termination code and the exact call sequence it should lead to.
struct SolveCase {
    std::string label;
    int status;
    int has_solution;
    int is_mip;
    std::uint32_t code;
    std::vector<std::string> calls;
};

class SolveCaseTest : public OptimizeTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(SolveCaseTest, ReadsWhatTheStatusCallsForAndCaches) {
    with_variables(3);
    // Three different values, so a shifted or swapped entry would show up in the getters.
    const double values[] = {1.5, -2.0, 7.25};
    fake().set_solution(values, 3);
    // The objective 42.5 is unrelated to the values, so finding it in the cache shows it was read
    // from COPT and not computed.
    report(GetParam().status, GetParam().has_solution, GetParam().is_mip, 42.5);
    auto code = opt->optimize();
    ASSERT_TRUE(code) << nax::display(code.error());
    EXPECT_EQ(*code, GetParam().code);
    EXPECT_EQ(opt->status(), GetParam().code);
    EXPECT_EQ(fake().call_names(), GetParam().calls);
    const Json log = fake().calls();
    for (const Json& call : log.array()) {
        EXPECT_EQ(call["prob"].integer(), 1);
        // Only some log entries carry this field, and in those it must be 0. The parameter or
        // attribute name is printed to show which read broke the rule.
        if (call.has("initial")) {
            EXPECT_EQ(call["initial"].number(), 0.0) << call["name"].string();
        }
    }
    if (GetParam().has_solution != 0) {
        EXPECT_EQ(opt->get_var_value(0), 1.5);
        EXPECT_EQ(opt->get_var_value(1), -2.0);
        EXPECT_EQ(opt->get_var_value(2), 7.25);
        // Three variables were solved, so index 3 is one past the end and yields an empty result,
        // not an error.
        EXPECT_FALSE(opt->get_var_value(3));
        EXPECT_EQ(opt->get_objective_value(), 42.5);
    } else {
        EXPECT_FALSE(opt->get_var_value(0));
        EXPECT_FALSE(opt->get_objective_value());
    }
}

// The attribute reads are Status, HasSol and IsMIP, in that order. Without a solution the sequence
// stops after HasSol, hence two reads here and three in the lists below. Those two differ only in
// which function fetches the values.
const std::vector<std::string> kStatusOnly{"COPT_Solve", "COPT_GetIntAttr", "COPT_GetIntAttr"};
const std::vector<std::string> kMip{"COPT_Solve",      "COPT_GetIntAttr",  "COPT_GetIntAttr",
                                    "COPT_GetIntAttr", "COPT_GetSolution", "COPT_GetDblAttr"};
const std::vector<std::string> kLp{"COPT_Solve",      "COPT_GetIntAttr",    "COPT_GetIntAttr",
                                   "COPT_GetIntAttr", "COPT_GetLpSolution", "COPT_GetDblAttr"};

// The solution flag, not the status, decides whether values are read. Status 5 gives code 0 yet
// its solution is fetched, while status 1 without a solution gives code 1 and fetches nothing. Any
// nonzero IsMIP counts as true, so 7 takes the COPT_GetSolution path.
INSTANTIATE_TEST_SUITE_P(
    Reports, SolveCaseTest,
    ::testing::Values(SolveCase{"OptimalMip", 1, 1, 1, 1, kMip}, SolveCase{"OptimalLp", 1, 1, 0, 1, kLp},
                      SolveCase{"LimitWithSolution", 8, 1, 0, 4, kLp}, SolveCase{"LimitWithout", 8, 0, 0, 0, kStatusOnly},
                      SolveCase{"InfeasibleWithout", 2, 0, 1, 2, kStatusOnly},
                      SolveCase{"OtherStatusStillReadsSolution", 5, 1, 1, 0, kMip},
                      SolveCase{"OptimalWithoutSolution", 1, 0, 0, 1, kStatusOnly},
                      SolveCase{"MipFlagAnyNonZero", 20, 1, 7, 1, kMip}),
    [](const auto& info) { return info.param.label; });

TEST_F(OptimizeTest, AttributeReadsNameTheirAttributes) {
    with_variables(1);
    ASSERT_TRUE(opt->optimize());
    const auto ints = fake().calls_of("COPT_GetIntAttr");
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0]["name"].string(), "Status");
    EXPECT_EQ(ints[1]["name"].string(), "HasSol");
    EXPECT_EQ(ints[2]["name"].string(), "IsMIP");
    EXPECT_EQ(fake().calls_of("COPT_GetDblAttr")[0]["name"].string(), "ObjVal");
    // Only the variable values are requested; slacks, duals and reduced costs are passed as null.
    const Json lp = fake().calls_of("COPT_GetLpSolution")[0];
    EXPECT_FALSE(lp["values_null"].boolean());
    EXPECT_TRUE(lp["slack_null"].boolean());
    EXPECT_TRUE(lp["dual_null"].boolean());
    EXPECT_TRUE(lp["redcost_null"].boolean());
}

TEST_F(OptimizeTest, WithoutVariablesCachesAnEmptySolution) {
    // Reports a solution although the model has no variables. Fetching values is then skipped, but
    // the objective is still read, so 3.5 must be cached.
    report(1, 1, 1, 3.5);
    auto code = opt->optimize();
    ASSERT_TRUE(code);
    EXPECT_EQ(fake().call_count("COPT_GetSolution"), 0);
    EXPECT_EQ(fake().call_count("COPT_GetLpSolution"), 0);
    EXPECT_FALSE(opt->get_var_value(0));
    EXPECT_EQ(opt->get_objective_value(), 3.5);
}

// Pending changes are not flushed by optimize; a caller who wants COPT_Update has to call update.
TEST_F(OptimizeTest, SolvesWhatCoptHoldsWithoutUpdating) {
    with_variables(1);
    ASSERT_TRUE(opt->optimize());
    EXPECT_EQ(fake().call_count("COPT_Update"), 0);
}

// Names the call that fails and the context expected in the error, which for attribute reads
// includes the attribute.
struct SolveFailure {
    const char* entry_point;
    int is_mip;
    std::string context;
};

class SolveFailureTest : public OptimizeTest, public ::testing::WithParamInterface<SolveFailure> {};

TEST_P(SolveFailureTest, LeavesNoResultsEvenAfterAnEarlierSolve) {
    with_variables(2);
    fake().set_int_attr("IsMIP", GetParam().is_mip);
    // Fills the cache first, so the empty getters below show that the old results were dropped and
    // not merely never set.
    ASSERT_TRUE(opt->optimize());
    ASSERT_TRUE(opt->get_objective_value());
    fake().fail(GetParam().entry_point, 9, 1);
    auto code = opt->optimize();
    ASSERT_FALSE(code);
    EXPECT_EQ(nax::display(code.error()), "COPT error in " + GetParam().context + ": code 9");
    // Holds for failures after a successful COPT_Solve too: if a later read fails, the new status
    // is not kept on its own.
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_var_value(0));
    EXPECT_FALSE(opt->get_objective_value());
    EXPECT_EQ(opt->num_variables(), 2u);
    EXPECT_TRUE(opt->optimize()) << "the failure was COPT's, not a state of the adapter";
}

// is_mip has to match the failing function: COPT_GetSolution is only reached with 1 and
// COPT_GetLpSolution only with 0, otherwise the scripted failure would not be hit. COPT_GetIntAttr
// fails on the first of its reads, which is Status.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, SolveFailureTest,
    ::testing::Values(SolveFailure{"COPT_Solve", 0, "COPT_Solve"},
                      SolveFailure{"COPT_GetIntAttr", 0, "COPT_GetIntAttr(Status)"},
                      SolveFailure{"COPT_GetSolution", 1, "COPT_GetSolution"},
                      SolveFailure{"COPT_GetLpSolution", 0, "COPT_GetLpSolution"},
                      SolveFailure{"COPT_GetDblAttr", 1, "COPT_GetDblAttr(ObjVal)"}));

// A new time limit or log setting does not alter the model, so the results already found stay
// valid.
TEST_F(OptimizeTest, ParameterChangeKeepsTheCachedSolution) {
    with_variables(1);
    ASSERT_TRUE(opt->optimize());
    ASSERT_TRUE(opt->set_optimizer_attr(nax::TimeLimitAttr{}, 5.0));
    ASSERT_TRUE(opt->set_optimizer_attr(nax::SilentAttr{}, true));
    EXPECT_TRUE(opt->get_var_value(0));
    EXPECT_TRUE(opt->get_objective_value());
}

}  // namespace
