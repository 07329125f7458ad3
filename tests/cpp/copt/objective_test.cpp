/*
 * Drives set_objective against a fake COPT library and reads back the calls it logged. A valid
 * objective goes out as a full coefficient array, then the constant, then the sense, and
 * afterwards the cached solution is gone. A rejected input makes no call, and a failing call ends
 * the sequence; in both cases the earlier solution has to survive. The log must be empty before
 * the call under test, because the checks use positions in it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using nax::LinearFunction;
using nax::ObjectiveSense;
using test_support::Json;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class SetObjectiveTest : public test_support::OptimizerTest {
protected:
    // Clears the log after adding, so calls()[0] is the first call the test makes itself. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void with_variables(std::uint64_t n) {
        ASSERT_TRUE(opt->add_variables(n, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        fake().reset();
    }
};

TEST_F(SetObjectiveTest, SendsDenseCoefficientsThenConstantThenSense) {
    with_variables(3);
    // Variable 1 has no term but still gets an entry: terms 0:2.0 and 2:3.0 over three variables
    // become the array 2, 0, 3.
    ASSERT_TRUE(opt->set_objective(LinearFunction{{{0, 2.0}, {2, 3.0}}, 5.0}, ObjectiveSense::Minimize));
    EXPECT_EQ(fake().call_names(),
              (std::vector<std::string>{"COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense"}));
    const Json calls = fake().calls();
    EXPECT_EQ(calls[0]["prob"].integer(), 1);
    EXPECT_EQ(calls[0]["n"].integer(), 3);
    EXPECT_EQ(calls[0]["idx"].integers(), (std::vector<long long>{0, 1, 2}));
    EXPECT_EQ(calls[0]["val"].numbers(), (std::vector<double>{2.0, 0.0, 3.0}));
    EXPECT_EQ(calls[1]["value"].number(), 5.0);
    EXPECT_EQ(calls[2]["sense"].integer(), 1);
}

TEST_F(SetObjectiveTest, SumsRepeatedTermsAndMaximizeSendsMinusOne) {
    with_variables(2);
    // Both terms name variable 1, so they add up to 1.0 + 2.0 = 3.0; keeping only the last one
    // would send 2.0.
    ASSERT_TRUE(opt->set_objective(LinearFunction{{{1, 1.0}, {1, 2.0}}, 0.0}, ObjectiveSense::Maximize));
    EXPECT_EQ(fake().calls_of("COPT_SetColObj")[0]["val"].numbers(), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(fake().calls_of("COPT_SetObjSense")[0]["sense"].integer(), -1);
}

TEST_F(SetObjectiveTest, ReplacingClearsEarlierCoefficients) {
    with_variables(2);
    ASSERT_TRUE(opt->set_objective(LinearFunction{{{0, 1.0}, {1, 1.0}}, 0.0}, ObjectiveSense::Minimize));
    // Variable 1 is left out here, and the explicit 0.0 sent for it is what erases the 1.0 from
    // the first objective. Sending only the listed terms would leave the old coefficient in COPT.
    ASSERT_TRUE(opt->set_objective(LinearFunction{{{0, 4.0}}, 0.0}, ObjectiveSense::Minimize));
    const auto calls = fake().calls_of("COPT_SetColObj");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["val"].numbers(), (std::vector<double>{4.0, 0.0}));
}

// A single variable takes the same path as a linear function with coefficient 1.0, and its
// constant of 0.0 is sent too, which overwrites one left by an earlier objective.
TEST_F(SetObjectiveTest, VariableFunctionIsOneUnitCoefficient) {
    with_variables(2);
    ASSERT_TRUE(opt->set_objective(nax::VariableFunction{1}, ObjectiveSense::Minimize));
    EXPECT_EQ(fake().calls_of("COPT_SetColObj")[0]["val"].numbers(), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(fake().calls_of("COPT_SetObjConst")[0]["value"].number(), 0.0);
}

// With no variables there is no array to send, so COPT_SetColObj is skipped and the constant
// becomes the first call.
TEST_F(SetObjectiveTest, WithoutVariablesOnlyConstantAndSense) {
    ASSERT_TRUE(opt->set_objective(LinearFunction{{}, 7.0}, ObjectiveSense::Maximize));
    EXPECT_EQ(fake().call_names(), (std::vector<std::string>{"COPT_SetObjConst", "COPT_SetObjSense"}));
    EXPECT_EQ(fake().calls()[0]["value"].number(), 7.0);
}

TEST_F(SetObjectiveTest, SuccessInvalidatesTheCacheEvenForTheSameObjective) {
    with_variables(1);
    ASSERT_TRUE(opt->set_objective(nax::VariableFunction{0}, ObjectiveSense::Minimize));
    add_and_solve(0);
    // Repeats the objective that was just solved: there is no comparison with the old one, so any
    // success empties the status and the objective value.
    ASSERT_TRUE(opt->set_objective(nax::VariableFunction{0}, ObjectiveSense::Minimize));
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_objective_value());
}

// One rejected objective: the size of the model, the function and the exact error text. The label
// becomes part of the test name, so it must be unique and free of spaces.
struct ObjectiveFailure {
    std::string label;
    std::uint64_t variables;
    nax::ScalarFunctionType function;
    std::string text;
};

class ObjectiveFailureTest : public test_support::OptimizerTest,
                             public ::testing::WithParamInterface<ObjectiveFailure> {};

TEST_P(ObjectiveFailureTest, FailsBeforeCoptAndChangesNothing) {
    add_and_solve(GetParam().variables);
    auto r = opt->set_objective(GetParam().function, ObjectiveSense::Minimize);
    ASSERT_FALSE(r);
    EXPECT_EQ(nax::display(r.error()), GetParam().text);
    // The log is already empty when add_and_solve returns, so a count of 0 shows that every check
    // ran before the first setter.
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(GetParam().variables, 0);
}

// The rows with two faults fix the order of the checks. The constant comes first: -inf is reported
// although the term has a bad index and a NaN. Terms follow in the order given, and within one
// term the index is checked before the coefficient. Sums are checked too: 1e308 + 1e308 passes the
// largest double, about 1.8e308, and becomes inf. Valid indexes end at count - 1, so index 2 fails
// with two variables.
INSTANTIATE_TEST_SUITE_P(
    Checks, ObjectiveFailureTest,
    ::testing::Values(
        ObjectiveFailure{"NoVariablesAnyTerm", 0, nax::VariableFunction{0}, "Invalid variable index: 0"},
        ObjectiveFailure{"IndexEqualToCount", 2, LinearFunction{{{2, 1.0}}, 0.0}, "Invalid variable index: 2"},
        ObjectiveFailure{"ConstantMinusInf", 2, LinearFunction{{{5, kNaN}}, -kInf},
                         "Invalid input: objective constant must be finite, got -inf"},
        ObjectiveFailure{"CoefficientNaN", 2, LinearFunction{{{0, kNaN}}, 0.0},
                         "Invalid input: objective coefficient must be finite, got NaN"},
        ObjectiveFailure{"NaNBeforeBadIndex", 2, LinearFunction{{{0, kNaN}, {9, 1.0}}, 0.0},
                         "Invalid input: objective coefficient must be finite, got NaN"},
        ObjectiveFailure{"BadIndexBeforeNaN", 2, LinearFunction{{{9, 1.0}, {0, kNaN}}, 0.0},
                         "Invalid variable index: 9"},
        ObjectiveFailure{"BothFaultsInOneTerm", 2, LinearFunction{{{9, kNaN}}, 0.0}, "Invalid variable index: 9"},
        ObjectiveFailure{"SumOverflows", 2, LinearFunction{{{0, 1e308}, {0, 1e308}}, 0.0},
                         "Invalid input: summed objective coefficient must be finite, got inf"}),
    [](const auto& info) { return info.param.label; });

// Pairs the setter that is made to fail with the complete log expected after it.
struct CallFailure {
    const char* entry_point;
    std::vector<std::string> calls_made;
};

class ObjectiveCallFailureTest : public test_support::OptimizerTest,
                                 public ::testing::WithParamInterface<CallFailure> {};

TEST_P(ObjectiveCallFailureTest, StopsAtTheFailingCallAndKeepsTheCache) {
    add_and_solve(2);
    fake().fail(GetParam().entry_point, 6, 1);
    auto r = opt->set_objective(LinearFunction{{{0, 1.0}}, 1.0}, ObjectiveSense::Maximize);
    ASSERT_FALSE(r);
    EXPECT_EQ(nax::display(r.error()), std::string("COPT error in ") + GetParam().entry_point + ": code 6");
    // COPT_GetRetcodeMsg closes each log because the error path asks for a message. None is
    // scripted for code 6, so the error text ends at the code.
    EXPECT_EQ(fake().call_names(), GetParam().calls_made);
    expect_unchanged(2, 0);
}

// Each row's log is the normal sequence cut off after the failing setter, so a change in the order
// of the setters must be made here as well.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, ObjectiveCallFailureTest,
    ::testing::Values(CallFailure{"COPT_SetColObj", {"COPT_SetColObj", "COPT_GetRetcodeMsg"}},
                      CallFailure{"COPT_SetObjConst", {"COPT_SetColObj", "COPT_SetObjConst", "COPT_GetRetcodeMsg"}},
                      CallFailure{"COPT_SetObjSense",
                                  {"COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense", "COPT_GetRetcodeMsg"}}));

}  // namespace
