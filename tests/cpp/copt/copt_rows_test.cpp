/*
 * Exercises build_copt_rows and build_batch_rows, which turn constraint functions and sets into
 * compressed rows with numeric bounds and names. Cases are written as ScalarFunctionType values;
 * to_arrays flattens them into one batch, and expect_same_block or a shared expected message then
 * holds both builders to the same result. The last two arguments of each builder call are the
 * index of the first new row, used in default names and messages, and the number of variables that
 * column indices must stay below. Two parameterized suites pin the bound arithmetic and which
 * refusal wins when several apply.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "nax/copt/copt_rows.hpp"

using nax::AtLeast;
using nax::AtMost;
using nax::Between;
using nax::Equal;
using nax::LinearFunction;
using nax::ScalarFunctionType;
using nax::ScalarSetType;
using nax::copt::build_batch_rows;
using nax::copt::build_copt_rows;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> names_of(const nax::copt::CoptRows& rows) {
    std::vector<std::string> out;
    // Bounded by size(), so data(), which is null for an empty block, is not read when there are
    // no names.
    for (std::size_t i = 0; i < rows.names.size(); ++i) out.emplace_back(rows.names.data()[i]);
    return out;
}

// The same functions as one split batch.
nax::LinearFunctionArrays to_arrays(const std::vector<ScalarFunctionType>& functions) {
    // Nothing is validated here: bad indices, NaN and infinities pass straight through, so a
    // refusal in the batch tests comes from the builder.
    nax::LinearFunctionArrays arrays;
    for (const auto& function : functions) {
        const auto linear = nax::scalar_function_to_linear(function);
        arrays.variables.insert(arrays.variables.end(), linear.variables.begin(), linear.variables.end());
        arrays.coefficients.insert(arrays.coefficients.end(), linear.coefficients.begin(), linear.coefficients.end());
        // Pushed after the row's terms are appended, so it is the running total and marks where
        // the row stops. Rows of 2, 0, 1 and 3 terms give ends 2, 2, 3, 6, without the leading 0
        // that row_starts has.
        arrays.ends.push_back(arrays.variables.size());
        arrays.constants.push_back(linear.constant);
    }
    return arrays;
}

// Doubles are compared exactly, so both builders must do the same arithmetic and not merely come
// close. Names are compared as text because each block may hold them at different addresses.
void expect_same_block(const nax::copt::CoptRows& a, const nax::copt::CoptRows& b) {
    EXPECT_EQ(a.row_starts, b.row_starts);
    EXPECT_EQ(a.row_counts, b.row_counts);
    EXPECT_EQ(a.column_indices, b.column_indices);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.lower, b.lower);
    EXPECT_EQ(a.upper, b.upper);
    EXPECT_EQ(names_of(a), names_of(b));
}

TEST(BuildCoptRows, LaysOutRowsInCompressedForm) {
    // The rows cover two ordinary terms, no terms, a bare variable (one term with coefficient 1),
    // and a repeated column followed by a zero coefficient.
    const std::vector<ScalarFunctionType> functions{LinearFunction{{{0, 1.0}, {2, -2.0}}, 0.0},
                                                   LinearFunction{{}, 0.0}, nax::VariableFunction{1},
                                                   LinearFunction{{{0, 1.0}, {0, 1.0}, {1, 0.0}}, 0.0}};
    const std::vector<ScalarSetType> sets{AtMost{1.0}, AtMost{2.0}, AtLeast{3.0}, Equal{4.0}};
    auto rows = build_copt_rows(functions, sets, std::nullopt, 5, 3);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    // One start per row and no closing total, which is why row_counts is needed to know where the
    // last row ends: it starts at 3 and holds 3 entries. The empty second row shares start 2 with
    // the third.
    EXPECT_EQ(rows->row_starts, (std::vector<int>{0, 2, 2, 3}));
    EXPECT_EQ(rows->row_counts, (std::vector<int>{2, 0, 1, 3}));
    // Column 0 appears twice in the last row and its 0.0 entry for column 1 is kept: terms are
    // neither merged nor dropped.
    EXPECT_EQ(rows->column_indices, (std::vector<int>{0, 2, 1, 0, 0, 1}));
    EXPECT_EQ(rows->values, (std::vector<double>{1.0, -2.0, 1.0, 1.0, 1.0, 0.0}));
    // The side that AtMost or AtLeast leaves open becomes -1e30 or 1e30 rather than an infinity.
    EXPECT_EQ(rows->lower, (std::vector<double>{-1e30, -1e30, 3.0, 4.0}));
    EXPECT_EQ(rows->upper, (std::vector<double>{1.0, 2.0, 1e30, 4.0}));
    // Without given names a row is called "c" plus its index in the whole model, so a batch
    // starting at row 5 begins with c5.
    EXPECT_EQ(names_of(*rows), (std::vector<std::string>{"c5", "c6", "c7", "c8"}));

    auto batch_rows = build_batch_rows(to_arrays(functions), sets, std::nullopt, 5, 3);
    ASSERT_TRUE(batch_rows) << nax::display(batch_rows.error());
    expect_same_block(*rows, *batch_rows);
}

TEST(BuildCoptRows, InconsistentBatchIsRefused) {
    nax::LinearFunctionArrays batch{{0}, {1.0}, {0, 2}, {0.0, 0.0}};  // second row ends past the entries
    auto rows = build_batch_rows(batch, {AtMost{1.0}, AtMost{1.0}}, std::nullopt, 0, 1);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()),
              "Invalid input: linear function batch has inconsistent row ends or constants");
    batch = {{0}, {1.0}, {1}, {}};  // no constant for the row
    // Each row end needs a matching constant, because the constant is subtracted from that row's
    // bounds.
    EXPECT_FALSE(build_batch_rows(batch, {AtMost{1.0}}, std::nullopt, 0, 1));
}

TEST(BuildCoptRows, SplitBatchLaysOutTheSameBlock) {
    // Unlike the layout test, constants are non-zero here, so both builders must also shift bounds
    // alike: AtMost 1 with constant 1 gives an upper bound of 0, and Equal 4 with constant -2
    // gives 6 on both sides.
    const std::vector<ScalarFunctionType> functions{LinearFunction{{{0, 1.0}, {2, -2.0}}, 1.0},
                                                   LinearFunction{{}, 0.0}, nax::VariableFunction{1},
                                                   LinearFunction{{{0, 1.0}, {0, 1.0}, {1, 0.0}}, -2.0}};
    const std::vector<ScalarSetType> sets{AtMost{1.0}, Between{-1.0, 2.0}, AtLeast{3.0}, Equal{4.0}};
    auto rows = build_copt_rows(functions, sets, nax::NameList{"a", "b", "c", "d"}, 5, 3);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    auto split_rows = build_batch_rows(to_arrays(functions), sets, nax::NameList{"a", "b", "c", "d"}, 5, 3);
    ASSERT_TRUE(split_rows) << nax::display(split_rows.error());
    expect_same_block(*rows, *split_rows);
}

TEST(BuildCoptRows, InconsistentSplitBatchIsRefused) {
    // A wrong coefficient count and a row end past the entries share one message, so the text does
    // not tell which array was wrong.
    const std::string text = "Invalid input: linear function batch has inconsistent row ends or constants";
    nax::LinearFunctionArrays batch{{0, 1}, {1.0}, {2}, {0.0}};  // one coefficient short
    auto rows = build_batch_rows(batch, {AtMost{1.0}}, std::nullopt, 0, 2);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()), text);
    batch = {{0}, {1.0}, {0, 2}, {0.0, 0.0}};  // second row ends past the entries
    rows = build_batch_rows(batch, {AtMost{1.0}, AtMost{1.0}}, std::nullopt, 0, 2);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()), text);
}

TEST(BuildCoptRows, GivenNamesAreCopiedUnchanged) {
    const std::vector<ScalarFunctionType> functions(3, LinearFunction{});
    const std::vector<ScalarSetType> sets(3, Equal{0.0});
    // Zero variables is accepted because no row has a term. An empty name is not replaced by a
    // default such as c1, and duplicates are not refused.
    auto rows = build_copt_rows(functions, sets, nax::NameList{"cap", "", "cap"}, 0, 0);
    ASSERT_TRUE(rows);
    EXPECT_EQ(names_of(*rows), (std::vector<std::string>{"cap", "", "cap"}));
}

TEST(BuildCoptRows, EmptyBatchIsAnEmptyBlock) {
    // An empty name list matches zero rows, so it passes the length check. The resulting
    // row_starts has no lone 0 in it.
    auto rows = build_copt_rows({}, {}, nax::NameList{}, 3, 0);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->row_starts.empty());
    EXPECT_EQ(rows->names.data(), nullptr);
}

// One row with a single term, the constant of its function, and the bounds expected once the
// constant has moved to the other side.
struct BoundsCase {
    ScalarSetType set;
    double constant;
    double lower;
    double upper;
};

class RowBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// The row x + 2 <= 10 must reach the solver as x <= 8, so the constant is subtracted from the
// finite sides and the result is limited to the range -1e30 to 1e30.
TEST_P(RowBoundsTest, MovesTheConstantAndClamps) {
    auto rows = build_copt_rows({LinearFunction{{{0, 1.0}}, GetParam().constant}}, {GetParam().set}, std::nullopt, 0, 1);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    EXPECT_EQ(rows->lower, std::vector<double>{GetParam().lower});
    EXPECT_EQ(rows->upper, std::vector<double>{GetParam().upper});
}

// Infinite bounds are clamped, not refused, even on the side that makes the row impossible:
// AtLeast infinity gives 1e30 on both sides. A constant of 7 leaves infinite sides unchanged, and
// a finite 5e30 is cut to 1e30.
INSTANTIATE_TEST_SUITE_P(
    Sets, RowBoundsTest,
    ::testing::Values(BoundsCase{AtMost{10.0}, 2.0, -1e30, 8.0}, BoundsCase{AtLeast{10.0}, 2.0, 8.0, 1e30},
                      BoundsCase{Equal{10.0}, 2.0, 8.0, 8.0}, BoundsCase{Between{1.0, 4.0}, -1.0, 2.0, 5.0},
                      BoundsCase{Between{3.0, 3.0}, 0.0, 3.0, 3.0}, BoundsCase{AtLeast{kInf}, 0.0, 1e30, 1e30},
                      BoundsCase{AtMost{-kInf}, 0.0, -1e30, -1e30}, BoundsCase{Between{-kInf, kInf}, 7.0, -1e30, 1e30},
                      BoundsCase{AtMost{5e30}, 0.0, -1e30, 1e30}, BoundsCase{AtLeast{-2e30}, 0.0, -1e30, 1e30}));

struct RowsFailure {
    // Used as the test name suffix, so it must be unique within the suite and contain only
    // characters that GoogleTest accepts.
    std::string label;
    std::vector<ScalarFunctionType> functions;
    std::vector<ScalarSetType> sets;
    // No value asks for default names, while an empty list counts as zero names and fails the
    // length check when there are rows.
    std::optional<nax::NameList> names;
    std::string text;
};

class RowsFailureTest : public ::testing::TestWithParam<RowsFailure> {};

// Built for a batch starting at row 4 with two variables.
TEST_P(RowsFailureTest, ReportsTheFirstFailingCheck) {
    // Starting at 4 shows that messages use model-wide indices: the first row is reported as
    // constraint 4, the second as constraint 5.
    auto rows = build_copt_rows(GetParam().functions, GetParam().sets, GetParam().names, 4, 2);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()), GetParam().text);
}

TEST_P(RowsFailureTest, SplitBatchFormReportsTheSame) {
    auto rows = build_batch_rows(to_arrays(GetParam().functions), GetParam().sets, GetParam().names, 4, 2);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()), GetParam().text);
}

// Passes every row check, so a case using it fails because of its sets, its names or another row.
const LinearFunction kGood{{{0, 1.0}}, 0.0};
// The length is given explicitly because construction from the literal alone would stop at the
// zero byte and yield an empty string.
const std::string kNul("\0", 1);

// Several cases hold more than one fault to fix the order of checks. The names length comes before
// the rows, a row's constant before its terms, a term's index before its coefficient, and the
// search for NUL bytes in names after the rows. Reversed bounds are shown as given in the set: [5,
// 3] with constant 1 is not reported as [4, 2].
INSTANTIATE_TEST_SUITE_P(
    Checks, RowsFailureTest,
    ::testing::Values(
        RowsFailure{"SetsLength", {}, {AtMost{1.0}}, std::nullopt, "Invalid input: constraint sets has length 1, expected 0"},
        RowsFailure{"NamesLengthBeforeRows", {LinearFunction{{{9, kNaN}}, kInf}}, {AtMost{1.0}}, nax::NameList{},
                    "Invalid input: constraint names has length 0, expected 1"},
        RowsFailure{"ConstantInf", {LinearFunction{{{0, 1.0}}, kInf}}, {AtMost{1.0}}, std::nullopt,
                    "Invalid input: constraint constant must be finite, got inf"},
        RowsFailure{"ConstantBeforeTerms", {LinearFunction{{{9, 1.0}}, kNaN}}, {AtMost{1.0}}, std::nullopt,
                    "Invalid input: constraint constant must be finite, got NaN"},
        RowsFailure{"IndexEqualToCount", {kGood, LinearFunction{{{2, 1.0}}, 0.0}}, {AtMost{1.0}, AtMost{1.0}}, std::nullopt,
                    "Invalid variable index: 2"},
        RowsFailure{"IndexBeforeCoefficient", {LinearFunction{{{7, kNaN}}, 0.0}}, {AtMost{1.0}}, std::nullopt,
                    "Invalid variable index: 7"},
        RowsFailure{"CoefficientNaN", {LinearFunction{{{0, kNaN}, {9, 1.0}}, 0.0}}, {AtMost{1.0}}, std::nullopt,
                    "Invalid input: constraint coefficient must be finite, got NaN"},
        RowsFailure{"CoefficientInf", {LinearFunction{{{1, -kInf}}, 0.0}}, {AtMost{1.0}}, std::nullopt,
                    "Invalid input: constraint coefficient must be finite, got -inf"},
        RowsFailure{"BetweenReversed", {kGood}, {Between{5.0, 3.0}}, std::nullopt,
                    "Invalid input: constraint 4 has invalid bounds [5, 3]"},
        RowsFailure{"BetweenReversedShowsSetValues", {LinearFunction{{}, 1.0}}, {Between{5.0, 3.0}}, std::nullopt,
                    "Invalid input: constraint 4 has invalid bounds [5, 3]"},
        RowsFailure{"EqualNaN", {kGood, kGood}, {Equal{1.0}, Equal{kNaN}}, std::nullopt,
                    "Invalid input: constraint 5 has invalid bounds [NaN, NaN]"},
        RowsFailure{"BetweenNaN", {kGood}, {Between{kNaN, 1.0}}, std::nullopt,
                    "Invalid input: constraint 4 has invalid bounds [NaN, 1]"},
        RowsFailure{"AtMostNaN", {kGood}, {AtMost{kNaN}}, std::nullopt, "Invalid input: constraint 4 produces a NaN bound"},
        RowsFailure{"AtLeastNaN", {kGood}, {AtLeast{kNaN}}, std::nullopt, "Invalid input: constraint 4 produces a NaN bound"},
        RowsFailure{"NulNameOnlyAfterRows", {kGood, LinearFunction{{{5, 1.0}}, 0.0}}, {AtMost{1.0}, AtMost{1.0}},
                    nax::NameList{kNul, "b"}, "Invalid variable index: 5"},
        RowsFailure{"NulName", {kGood, kGood}, {AtMost{1.0}, AtMost{1.0}}, nax::NameList{"a", "b" + kNul},
                    "Invalid name: constraint name contains an embedded NUL byte"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
