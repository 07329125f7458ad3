/*
 * Exercises build_csr_rows, which checks rows that are already compressed and exposes them as a
 * RowBlock of raw pointers. Csr owns the arrays and view() only lends them, so a Csr must outlive
 * the rows built from it. The tests establish when the caller's storage is used directly and when
 * bounds are copied, then which malformed shapes are refused. A parameterized suite alters the
 * same three-row fixture to pin which refusal is reported first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "nax/copt/copt_rows.hpp"

using nax::copt::build_csr_rows;
using nax::copt::CsrRowsView;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three rows over three columns, the middle one empty.
struct Csr {
    // Holds one entry more than there are rows: row i covers starts[i] up to starts[i + 1], and
    // the last value equals the number of entries.
    std::vector<int> starts{0, 2, 2, 3};
    std::vector<int> columns{0, 2, 1};
    std::vector<double> values{1.0, -2.0, 0.5};
    std::vector<double> lower{-1.0, 0.0, 2.0};
    std::vector<double> upper{1.0, 0.0, 3.0};

    // Refers to the vectors' own storage, so resizing or destroying them leaves the view and any
    // block built from it dangling.
    [[nodiscard]] CsrRowsView view() const { return {starts, columns, values, lower, upper}; }
};

// The block has only a bare pointer to its names, so the caller supplies the count, and must not
// ask for names when that pointer is null.
std::vector<std::string> names_of(const nax::copt::RowBlock& block, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(block.names[i]);
    return out;
}

TEST(BuildCsrRows, ReadsTheArraysInPlaceAndCountsTheRows) {
    const Csr csr;
    auto rows = build_csr_rows(csr.view(), std::nullopt, 7, 3);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    const auto block = rows->block();
    // Addresses are compared, not contents, to prove that large arrays are not duplicated.
    EXPECT_EQ(block.row_starts, csr.starts.data());
    EXPECT_EQ(block.column_indices, csr.columns.data());
    EXPECT_EQ(block.values, csr.values.data());
    EXPECT_EQ(block.lower, csr.lower.data());  // nothing to clamp: no copy
    EXPECT_EQ(block.upper, csr.upper.data());
    // Counts are computed from neighbouring starts: 2 - 0, 2 - 2 and 3 - 2.
    EXPECT_EQ(std::vector<int>(block.row_counts, block.row_counts + 3), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(block.names, nullptr);  // no names given: COPT gets none
}

TEST(BuildCsrRows, ClampsACopyOfBoundsOutOfRange) {
    Csr csr;
    // Both an infinity and a finite value beyond the limit need clamping, and each array also has
    // values that must come through the copy unchanged.
    csr.lower = {-kInf, -5e30, 2.0};
    csr.upper = {kInf, 0.0, 3.0};
    auto rows = build_csr_rows(csr.view(), nax::NameList{"a", "b", "a"}, 0, 3);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    const auto block = rows->block();
    EXPECT_EQ(std::vector<double>(block.lower, block.lower + 3), (std::vector<double>{-1e30, -1e30, 2.0}));
    EXPECT_EQ(std::vector<double>(block.upper, block.upper + 3), (std::vector<double>{1e30, 0.0, 3.0}));
    EXPECT_EQ(csr.lower[0], -kInf);  // the caller's arrays stay as they were
    EXPECT_EQ(names_of(block, 3), (std::vector<std::string>{"a", "b", "a"}));
}

TEST(BuildCsrRows, NoRowsIsAnEmptyBlock) {
    // Even without rows the starts array needs its single 0; an entirely empty one is refused in
    // the shape test below.
    const std::vector<int> starts{0};
    auto rows = build_csr_rows({starts, {}, {}, {}, {}}, std::nullopt, 4, 0);
    ASSERT_TRUE(rows) << nax::display(rows.error());
    EXPECT_EQ(rows->block().names, nullptr);
}

TEST(BuildCsrRows, InconsistentShapesAreRefused) {
    const auto refused = [](const Csr& csr) {
        auto rows = build_csr_rows(csr.view(), std::nullopt, 0, 3);
        return !rows && nax::display(rows.error()) ==
                            "Invalid input: compressed rows have inconsistent starts, lengths or bounds";
    };
    Csr csr;
    // The first start must be 0.
    csr.starts = {1, 2, 2, 3};
    EXPECT_TRUE(refused(csr));
    // Starts may repeat, for an empty row, but not decrease: going from 2 to 1 would give a
    // negative count.
    csr.starts = {0, 2, 1, 3};
    EXPECT_TRUE(refused(csr));
    // The last start claims four entries while only three exist.
    csr.starts = {0, 2, 2, 4};
    EXPECT_TRUE(refused(csr));
    // Restores valid starts, so the next refusal can only come from the shortened values array.
    csr = Csr{};
    csr.values.pop_back();
    EXPECT_TRUE(refused(csr));
    csr = Csr{};
    csr.upper.pop_back();
    EXPECT_TRUE(refused(csr));
    csr = Csr{};
    // With the bounds cleared too, the row count agrees at zero, leaving the missing leading 0 as
    // a reason to refuse.
    csr.starts.clear();
    csr.lower.clear();
    csr.upper.clear();
    EXPECT_TRUE(refused(csr));
}

struct CsrFailure {
    std::string label;
    Csr csr;
    std::optional<nax::NameList> names;
    std::string text;
};

class CsrFailureTest : public ::testing::TestWithParam<CsrFailure> {};

// Built for a batch starting at row 4 with three variables.
TEST_P(CsrFailureTest, ReportsTheFirstRefusalInRowOrder) {
    auto rows = build_csr_rows(GetParam().csr.view(), GetParam().names, 4, 3);
    ASSERT_FALSE(rows);
    EXPECT_EQ(nax::display(rows.error()), GetParam().text);
}

// The starts stay 0, 2, 2, 3, so the first two entries belong to row 0, row 1 is empty and the
// third entry belongs to row 2. Each bound array needs three values.
Csr with(std::vector<int> columns, std::vector<double> values, std::vector<double> lower, std::vector<double> upper) {
    Csr csr;
    csr.columns = std::move(columns);
    csr.values = std::move(values);
    csr.lower = std::move(lower);
    csr.upper = std::move(upper);
    return csr;
}

// Checks go row by row, each row's entries before its bounds: reversed bounds in row 0 are
// reported although row 2 has the invalid column 7. Within a row, entries are taken in order with
// the index before the value. The empty row still has its bounds checked, giving constraint 5 for
// batch start 4. A negative index has its own message.
INSTANTIATE_TEST_SUITE_P(
    Checks, CsrFailureTest,
    ::testing::Values(
        CsrFailure{"NamesLengthFirst", with({9, 0, 0}, {kNaN, 1, 1}, {0, 0, 0}, {1, 1, 1}), nax::NameList{"a"},
                   "Invalid input: constraint names has length 1, expected 3"},
        CsrFailure{"IndexEqualToCount", with({0, 3, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid variable index: 3"},
        CsrFailure{"IndexBeforeItsValue", with({0, 5, 1}, {1, kNaN, 1}, {0, 0, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid variable index: 5"},
        CsrFailure{"ValueBeforeALaterIndex", with({0, 1, 7}, {1, kInf, 1}, {0, 0, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid input: constraint coefficient must be finite, got inf"},
        CsrFailure{"BoundsBeforeTheNextRow", with({0, 1, 7}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid input: constraint 4 has invalid bounds [2, 1]"},
        CsrFailure{"NaNBound", with({0, 1, 1}, {1, 1, 1}, {0, kNaN, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid input: constraint 5 has invalid bounds [NaN, 1]"},
        CsrFailure{"NegativeIndex", with({0, 1, -2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), std::nullopt,
                   "Invalid input: negative variable index -2"},
        CsrFailure{"NulName", Csr{}, nax::NameList{"a", std::string("b\0", 2), "c"},
                   "Invalid name: constraint name contains an embedded NUL byte"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
