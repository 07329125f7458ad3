// One constraint batch in the compressed-row layout COPT_AddRows takes, with
// each row ranged by a clamped lower and upper bound (the function's constant
// already moved to the bounds).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "nax/copt/c_string_array.hpp"
#include "nax/core/errors.hpp"
#include "nax/core/functions.hpp"
#include "nax/core/sets.hpp"
#include "nax/solver_api/utils.hpp"

namespace nax::copt {

// The arrays of one COPT_AddRows call, wherever they live.
struct RowBlock {
    const int* row_starts;
    const int* row_counts;
    const int* column_indices;
    const double* values;
    const double* lower;
    const double* upper;
    const char* const* names;
};

struct CoptRows {
    std::vector<int> row_starts;
    std::vector<int> row_counts;
    std::vector<int> column_indices;
    std::vector<double> values;
    std::vector<double> lower;
    std::vector<double> upper;
    CStringArray names;

    [[nodiscard]] RowBlock block() const;
};

// Rows in compressed sparse row form, read in place: row i has the entries
// [starts[i], starts[i + 1]) of columns and values, and lower[i] <= row <= upper[i].
struct CsrRowsView {
    std::span<const int> starts;  // one more than the rows
    std::span<const int> columns;
    std::span<const double> values;
    std::span<const double> lower;
    std::span<const double> upper;
};

// The block of a CsrRowsView: its starts, columns and values stay where they
// are; the counts are computed once, and the bounds are copied only when one of
// them needs clamping.
class CsrRows {
public:
    CsrRows(CsrRows&&) noexcept = default;
    CsrRows& operator=(CsrRows&&) noexcept = default;

    [[nodiscard]] RowBlock block() const;

private:
    friend Result<CsrRows> build_csr_rows(const CsrRowsView& rows, std::optional<NameList> names,
                                          std::uint64_t first_row, std::uint64_t num_variables);
    CsrRows(const CsrRowsView& rows, std::optional<CStringArray> names) : view_(rows), names_(std::move(names)) {}

    CsrRowsView view_;
    std::vector<int> counts_;
    std::vector<double> clamped_lower_;  // empty when view_.lower is already in range
    std::vector<double> clamped_upper_;
    std::optional<CStringArray> names_;  // absent: COPT gets no names
};

// Checks the whole batch and builds its block; changes nothing else. `first_row`
// is the index the batch's first constraint gets.
[[nodiscard]] Result<CoptRows> build_copt_rows(const std::vector<ScalarFunctionType>& functions,
                                               const std::vector<ScalarSetType>& sets,
                                               std::optional<NameList> names, std::uint64_t first_row,
                                               std::uint64_t num_variables);
// The same checks, order and block for a batch of linear functions, whose
// coefficients become the block's values.
[[nodiscard]] Result<CoptRows> build_batch_rows(LinearFunctionArrays functions,
                                               const std::vector<ScalarSetType>& sets,
                                               std::optional<NameList> names, std::uint64_t first_row,
                                               std::uint64_t num_variables);

// Checks compressed rows as build_copt_rows checks functions (in row order: each
// entry's column, then its value; then the row's bounds, which must be ordered),
// after their shape: starts one longer than the bounds, from 0, never
// decreasing, ending at the length of columns and of values. Without names the
// block has none (COPT's own defaults apply).
[[nodiscard]] Result<CsrRows> build_csr_rows(const CsrRowsView& rows, std::optional<NameList> names,
                                             std::uint64_t first_row, std::uint64_t num_variables);

}  // namespace nax::copt
