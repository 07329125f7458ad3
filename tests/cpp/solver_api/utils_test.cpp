/*
 * Checks the shared helpers that compare list lengths and flatten a scalar function into parallel
 * lists of variables and coefficients plus a constant.
 */
#include <gtest/gtest.h>

#include "nax/solver_api/utils.hpp"

namespace {

TEST(EnsureLen, AcceptsEqualCounts) {
    EXPECT_TRUE(nax::ensure_len(0, 0, "variable names"));
    EXPECT_TRUE(nax::ensure_len(3, 3, "variable names"));
}

// The first argument is the actual length and the second the expected one; swapping them would
// reverse the numbers in the message.
TEST(EnsureLen, RefusesOtherCountsWithActualThenExpected) {
    auto r = nax::ensure_len(1, 0, "variable names");
    ASSERT_FALSE(r);
    ASSERT_TRUE(std::holds_alternative<nax::InvalidInput>(r.error()));
    EXPECT_EQ(nax::display(r.error()), "Invalid input: variable names has length 1, expected 0");
    EXPECT_EQ(nax::display(nax::ensure_len(2, 3, "variable types").error()),
              "Invalid input: variable types has length 2, expected 3");
}

TEST(ScalarFunctionToLinear, VariableIsOneUnitTerm) {
    const auto flat = nax::scalar_function_to_linear(nax::VariableFunction{7});
    EXPECT_EQ(flat.variables, std::vector<std::uint64_t>{7});
    EXPECT_EQ(flat.coefficients, std::vector<double>{1.0});
    EXPECT_EQ(flat.constant, 0.0);
}

// A function without terms is still valid and keeps its constant of 5.0.
TEST(ScalarFunctionToLinear, LinearWithoutTermsKeepsConstant) {
    const auto flat = nax::scalar_function_to_linear(nax::LinearFunction{{}, 5.0});
    EXPECT_TRUE(flat.variables.empty());
    EXPECT_TRUE(flat.coefficients.empty());
    EXPECT_EQ(flat.constant, 5.0);
}

// Terms are copied, not simplified: the two terms on variable 3 are not merged into 1.0, and the
// zero coefficient of variable 0 is kept.
TEST(ScalarFunctionToLinear, LinearKeepsEveryTermInOrder) {
    const auto flat = nax::scalar_function_to_linear(nax::LinearFunction{{{3, 2.0}, {3, -1.0}, {0, 0.0}}, -1.5});
    EXPECT_EQ(flat.variables, (std::vector<std::uint64_t>{3, 3, 0}));
    EXPECT_EQ(flat.coefficients, (std::vector<double>{2.0, -1.0, 0.0}));
    EXPECT_EQ(flat.constant, -1.5);
}

}  // namespace
