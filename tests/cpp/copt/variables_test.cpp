/*
 * Checks what adding variables sends to COPT and what it leaves behind in the optimizer. The
 * fixture tests call add_variables or add_variable on the shared opt, then read the recorded
 * COPT_AddCols call from the test double. Where the solution cache matters, add_and_solve runs
 * first: it fills the cache and clears the log, so later log checks see only the call under test.
 * A table of refused batches runs through one parameterized test that expects an exact message and
 * no native call. The last tests call map_variable_type and expand_bounds directly and need no
 * optimizer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using nax::BoundList;
using nax::NameList;
using nax::ScalarBound;
using nax::SingleName;
using nax::VarTypeList;
using test_support::Json;

namespace {

// Tests hand in true infinities. They are expected at COPT_AddCols as 1e30 with the sign kept, so
// -kInf arrives as -1e30.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unwraps the ids into plain integers so that a whole batch can be compared with one list.
std::vector<std::uint64_t> id_values(const std::vector<nax::VarId>& ids) {
    std::vector<std::uint64_t> out;
    for (auto id : ids) out.push_back(id.value);
    return out;
}

class AddVariablesTest : public test_support::OptimizerTest {
protected:
    // Throws instead of using ASSERT_EQ, because the ASSERT macros return without a value and so
    // work only in void functions. GoogleTest reports the exception as a failure of the running
    // test.
    Json only_add_cols() const {
        const auto calls = fake().calls_of("COPT_AddCols");
        if (calls.size() != 1) throw std::runtime_error("expected one COPT_AddCols call");
        return calls[0];
    }
};

// Ids and default names both follow the running variable count: the first batch of two gets 0 and
// 1, the second 2 and 3, named x2 and x3.
TEST_F(AddVariablesTest, DefaultsContinueAcrossBatches) {
    auto first = opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    auto second = opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(id_values(*first), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(id_values(*second), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(opt->num_variables(), 4u);
    const auto calls = fake().calls_of("COPT_AddCols");
    ASSERT_EQ(calls.size(), 2u);
    // The batch brings types, bounds and names only, so the objective and matrix arrays are
    // expected as null pointers, not as empty arrays.
    for (const char* null_argument : {"obj", "beg", "cnt", "idx", "val"}) EXPECT_TRUE(calls[0][null_argument].is_null());
    EXPECT_EQ(calls[0]["prob"].integer(), 1);
    EXPECT_EQ(calls[0]["n"].integer(), 2);
    EXPECT_EQ(calls[0]["types"].string(), "CC");
    EXPECT_EQ(calls[0]["lb"].numbers(), (std::vector<double>{0.0, 0.0}));
    // A missing upper bound means infinity, which reaches COPT as 1e30; a missing lower bound
    // means 0.
    EXPECT_EQ(calls[0]["ub"].numbers(), (std::vector<double>{1e30, 1e30}));
    EXPECT_EQ(calls[0]["names"].strings(), (std::vector<std::string>{"x0", "x1"}));
    EXPECT_EQ(calls[1]["names"].strings(), (std::vector<std::string>{"x2", "x3"}));
}

TEST_F(AddVariablesTest, EmptyBatchMakesNoCallAndKeepsTheCache) {
    add_and_solve(1);
    // The empty lists match a count of zero, and the scalar NaN is not refused because there is no
    // variable it would apply to.
    auto ids = opt->add_variables(0, SingleName{"y"}, VarTypeList{}, BoundList{}, ScalarBound{kNaN});
    ASSERT_TRUE(ids) << nax::display(ids.error());
    EXPECT_TRUE(ids->empty());
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(1, 0);
    auto next = opt->add_variables(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(next);
    // The single solved variable holds id 0, so getting 1 here shows that the empty batch used up
    // no id.
    EXPECT_EQ(id_values(*next), std::vector<std::uint64_t>{1});
}

// The suffix counts from 0 in each call, unlike the default names, which continue. Two calls with
// the same base therefore send y_0 to y_2 twice, and the repeated names are accepted.
TEST_F(AddVariablesTest, SingleBaseNameIsNumberedWithinEachCall) {
    ASSERT_TRUE(opt->add_variables(3, SingleName{"y"}, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(opt->add_variables(3, SingleName{"y"}, std::nullopt, std::nullopt, std::nullopt));
    const auto calls = fake().calls_of("COPT_AddCols");
    ASSERT_EQ(calls.size(), 2u);
    for (const Json& call : calls) EXPECT_EQ(call["names"].strings(), (std::vector<std::string>{"y_0", "y_1", "y_2"}));
}

TEST_F(AddVariablesTest, GivenArgumentsArePassedInOrder) {
    // An empty name stays empty instead of becoming x1, and the UTF-8 bytes of the third name pass
    // through unchanged. The second variable has bounds 1e40 and infinity, which are in order and
    // are both clamped to 1e30. The third has equal bounds of -2.5, which is allowed.
    auto ids = opt->add_variables(3, NameList{"a", "", "caf\xC3\xA9"}, VarTypeList{U'B', U'I', U'C'},
                                  BoundList{-kInf, 1e40, -2.5}, BoundList{1.0, kInf, -2.5});
    ASSERT_TRUE(ids) << nax::display(ids.error());
    const Json call = only_add_cols();
    EXPECT_EQ(call["types"].string(), "BIC");
    EXPECT_EQ(call["lb"].numbers(), (std::vector<double>{-1e30, 1e30, -2.5}));
    EXPECT_EQ(call["ub"].numbers(), (std::vector<double>{1.0, 1e30, -2.5}));
    EXPECT_EQ(call["names"].strings(), (std::vector<std::string>{"a", "", "caf\xC3\xA9"}));
}

TEST_F(AddVariablesTest, ScalarBoundsApplyToEveryVariable) {
    // The one scalar is repeated for both variables and clamped like a list entry, so -3e30
    // becomes -1e30 twice.
    ASSERT_TRUE(opt->add_variables(2, std::nullopt, std::nullopt, ScalarBound{-3e30}, ScalarBound{4.0}));
    const Json call = only_add_cols();
    EXPECT_EQ(call["lb"].numbers(), (std::vector<double>{-1e30, -1e30}));
    EXPECT_EQ(call["ub"].numbers(), (std::vector<double>{4.0, 4.0}));
}

// Type B does not change the default bounds: the variable is sent with 0 and 1e30, not with an
// upper bound of 1.
TEST_F(AddVariablesTest, BinaryWithoutBoundsIsNotNarrowed) {
    ASSERT_TRUE(opt->add_variables(1, std::nullopt, VarTypeList{U'B'}, std::nullopt, std::nullopt));
    const Json call = only_add_cols();
    EXPECT_EQ(call["lb"].numbers(), std::vector<double>{0.0});
    EXPECT_EQ(call["ub"].numbers(), std::vector<double>{1e30});
}

TEST_F(AddVariablesTest, SuccessInvalidatesTheCache) {
    add_and_solve(1);
    ASSERT_TRUE(opt->add_variables(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    // All three were readable after add_and_solve; a successful add must drop them, since they
    // describe the model before the new variable.
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_var_value(0));
    EXPECT_FALSE(opt->get_objective_value());
}

TEST_F(AddVariablesTest, RefusedCallChangesNothing) {
    add_and_solve(1);
    fake().fail("COPT_AddCols", 4, 1);
    // The text is registered for the same code 4 that the failing call returns, and the error
    // message is expected to join entry point, code and text.
    fake().set_message(4, "no room");
    auto ids = opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), "COPT error in COPT_AddCols: code 4: no room");
    expect_unchanged(1, 0);
    // Comparing a result that holds no value with 0.0 gives false, so this also checks that the
    // cached value is still there.
    EXPECT_EQ(opt->get_var_value(0), 0.0);
}

// The single-variable form goes through the same batch path: with two variables present, the new
// one gets id 2, name x2 and type C.
TEST_F(AddVariablesTest, AddVariableUsesTheBatchDefaults) {
    add_and_solve(2);
    auto id = opt->add_variable(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value, 2u);
    const Json call = only_add_cols();
    EXPECT_EQ(call["n"].integer(), 1);
    EXPECT_EQ(call["names"].strings(), std::vector<std::string>{"x2"});
    EXPECT_EQ(call["types"].string(), "C");
}

TEST_F(AddVariablesTest, AddVariablePassesBatchFailureOn) {
    auto id = opt->add_variable("z", U'C', 2.0, 1.0);
    ASSERT_FALSE(id);
    EXPECT_EQ(nax::display(id.error()), "Invalid input: variable 0 has lower bound 2 greater than upper bound 1");
}

// One refused batch: what it is made of, how many variables exist before it, and the message.
struct RefusedBatch {
    // Becomes part of the test name, so it must be unique in the table and use only letters,
    // digits and underscores.
    std::string label;
    // Messages number variables across the whole model: with 5 existing, the first variable of the
    // refused batch is reported as variable 5.
    std::uint64_t existing;
    // The table is built before any optimizer exists, so each row stores the call and the test
    // runs it later on the fixture's optimizer.
    std::function<nax::Result<std::vector<nax::VarId>>(nax::copt::CoptOptimizer&)> add;
    std::string text;
};

// Uses WithParamInterface because OptimizerTest already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class RefusedBatchTest : public test_support::OptimizerTest, public ::testing::WithParamInterface<RefusedBatch> {};

TEST_P(RefusedBatchTest, FailsBeforeCoptWithTheFirstCheck) {
    // With a count of 0 this still solves the empty model, so every row starts with a cached
    // solution that the refusal must leave alone.
    add_and_solve(GetParam().existing);
    auto ids = GetParam().add(*opt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), GetParam().text);
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(GetParam().existing, 0);
}

using nax::copt::CoptOptimizer;
// Several rows break more than one rule, and the expected message fixes the order of checks:
// count, lower bounds, upper bounds, lower against upper, types, names.
// LowerAboveUpperIndexContinues, for example, also has type '?', yet the bounds are reported. The
// count 2147483648 is one more than a 32-bit int can hold. In ComparedBeforeClamping, 2e30 and
// 1.5e30 would both clamp to 1e30 and look equal, so the row passes only if the raw values are
// compared. Strings with a NUL are built with an explicit length, since construction from a plain
// literal stops at the NUL.
const std::vector<RefusedBatch> kRefusedBatches = {
    {"CountBeyondCInt", 0,
     [](CoptOptimizer& o) { return o.add_variables(2147483648ull, std::nullopt, VarTypeList{}, BoundList{}, std::nullopt); },
     "Invalid input: variable count exceeds COPT's c_int range"},
    {"LowerLength", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, std::nullopt, VarTypeList{U'x'}, BoundList{1.0}, BoundList{1.0}); },
     "Invalid input: lower bounds has length 1, expected 2"},
    {"LowerNaNBeforeType", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, std::nullopt, VarTypeList{U'C', U'x'}, BoundList{0.0, kNaN}, std::nullopt); },
     "Invalid input: lower bounds cannot contain NaN, got NaN"},
    {"ScalarLowerNaN", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, std::nullopt, std::nullopt, ScalarBound{kNaN}, std::nullopt); },
     "Invalid input: lower bounds cannot contain NaN, got NaN"},
    {"UpperLength", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, std::nullopt, std::nullopt, std::nullopt, BoundList{}); },
     "Invalid input: upper bounds has length 0, expected 1"},
    {"UpperNaN", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, std::nullopt, std::nullopt, BoundList{5.0}, ScalarBound{kNaN}); },
     "Invalid input: upper bounds cannot contain NaN, got NaN"},
    {"LowerAboveUpperIndexContinues", 5,
     [](CoptOptimizer& o) { return o.add_variables(2, std::nullopt, VarTypeList{U'?', U'C'}, BoundList{2.0, 0.0}, BoundList{1.0, 0.0}); },
     "Invalid input: variable 5 has lower bound 2 greater than upper bound 1"},
    {"LowerAboveUpperFraction", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, std::nullopt, std::nullopt, BoundList{0.0, 1.5}, ScalarBound{1.0}); },
     "Invalid input: variable 1 has lower bound 1.5 greater than upper bound 1"},
    {"ComparedBeforeClamping", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, std::nullopt, std::nullopt, ScalarBound{2e30}, ScalarBound{1.5e30}); },
     "Invalid input: variable 0 has lower bound 2" + std::string(30, '0') + " greater than upper bound 15" +
         std::string(29, '0')},
    {"TypesLength", 0,
     [](CoptOptimizer& o) { return o.add_variables(3, NameList{"a"}, VarTypeList{U'C', U'C'}, std::nullopt, std::nullopt); },
     "Invalid input: variable types has length 2, expected 3"},
    {"LowerCaseType", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, NameList{"a"}, VarTypeList{U'C', U'c'}, std::nullopt, std::nullopt); },
     "Invalid input: unsupported COPT variable type 'c'; expected 'C', 'B', or 'I'"},
    {"NonAsciiType", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, std::nullopt, VarTypeList{U'\u00e9'}, std::nullopt, std::nullopt); },
     "Invalid input: unsupported COPT variable type '\xC3\xA9'; expected 'C', 'B', or 'I'"},
    {"NamesLength", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, NameList{"a"}, std::nullopt, std::nullopt, std::nullopt); },
     "Invalid input: variable names has length 1, expected 2"},
    {"NamesLengthOnEmptyBatch", 0,
     [](CoptOptimizer& o) { return o.add_variables(0, NameList{"a"}, std::nullopt, std::nullopt, std::nullopt); },
     "Invalid input: variable names has length 1, expected 0"},
    {"NulInName", 0,
     [](CoptOptimizer& o) { return o.add_variables(2, NameList{"a", std::string("b\0", 2)}, std::nullopt, std::nullopt, std::nullopt); },
     "Invalid name: variable name contains an embedded NUL byte"},
    {"NulInBaseName", 0,
     [](CoptOptimizer& o) { return o.add_variables(1, SingleName{std::string("\0", 1)}, std::nullopt, std::nullopt, std::nullopt); },
     "Invalid name: variable name contains an embedded NUL byte"},
};

INSTANTIATE_TEST_SUITE_P(Checks, RefusedBatchTest, ::testing::ValuesIn(kRefusedBatches),
                         [](const auto& info) { return info.param.label; });

struct TypeCase {
    // A char32_t can hold values that are no character at all, such as the surrogate 0xD800 or
    // 0x110000, which lies past the last code point.
    char32_t given;
    // Empty means the character must be refused; the test picks its branch by this.
    std::optional<char> mapped;
    // The character as UTF-8, the way the message quotes it. Accepted cases leave it empty because
    // it is not read for them.
    std::string shown;
};

class MapVariableTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MapVariableTypeTest, AcceptsOnlyUpperCaseCBI) {
    auto r = nax::copt::map_variable_type(GetParam().given);
    if (GetParam().mapped) {
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, *GetParam().mapped);
    } else {
        ASSERT_FALSE(r);
        EXPECT_EQ(nax::display(r.error()),
                  "Invalid input: unsupported COPT variable type '" + GetParam().shown + "'; expected 'C', 'B', or 'I'");
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, MapVariableTypeTest,
                         ::testing::Values(TypeCase{U'C', 'C', ""}, TypeCase{U'B', 'B', ""}, TypeCase{U'I', 'I', ""},
                                           TypeCase{U'b', std::nullopt, "b"}, TypeCase{U'S', std::nullopt, "S"},
                                           TypeCase{U'\U0001F600', std::nullopt, "\xF0\x9F\x98\x80"},
                                           // No Unicode scalar value: shown as U+FFFD rather than as invalid UTF-8.
                                           TypeCase{0xD800, std::nullopt, "\xEF\xBF\xBD"},
                                           TypeCase{0x110000, std::nullopt, "\xEF\xBF\xBD"}));

// Infinity comes back unchanged, so the clamping to 1e30 seen at COPT_AddCols is not done by
// expand_bounds. A NaN scalar with count 0 gives an empty list, not an error.
TEST(ExpandBounds, FillsDefaultAndScalarAndKeepsLists) {
    EXPECT_EQ(*nax::copt::expand_bounds(std::nullopt, 2, "lower bounds", 0.0), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(*nax::copt::expand_bounds(ScalarBound{3.0}, 3, "lower bounds", 0.0), (std::vector<double>{3.0, 3.0, 3.0}));
    EXPECT_EQ(*nax::copt::expand_bounds(BoundList{1.0, kInf}, 2, "upper bounds", kInf), (std::vector<double>{1.0, kInf}));
    EXPECT_TRUE(nax::copt::expand_bounds(ScalarBound{kNaN}, 0, "upper bounds", kInf)->empty());
}

// The label is the caller's text and opens both messages, so one function can serve lower and
// upper bounds.
TEST(ExpandBounds, ShowsTheLabel) {
    auto r = nax::copt::expand_bounds(BoundList{1.0, 2.0}, 3, "upper bounds", kInf);
    ASSERT_FALSE(r);
    EXPECT_EQ(nax::display(r.error()), "Invalid input: upper bounds has length 2, expected 3");
    auto nan = nax::copt::expand_bounds(BoundList{1.0, kNaN}, 2, "upper bounds", kInf);
    ASSERT_FALSE(nan);
    EXPECT_EQ(nax::display(nan.error()), "Invalid input: upper bounds cannot contain NaN, got NaN");
}

}  // namespace
