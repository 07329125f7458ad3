/*
 * Copies parts of the problem into caller-owned arrays, reading HiGHS's model in place and
 * changing nothing in it. Bounds, costs, matrix entries and integrality come from HiGHS, while
 * names and binary marks come from tables kept beside it in copt_prob_s. Arguments are checked
 * before the first write, because the loops then index the model with the caller's numbers
 * directly. Row extraction takes more steps: listed rows are mapped to slots, each distinct row is
 * collected once, and the result is totalled, checked against the capacity and written in list
 * order.
 */
#include "model_reading_back.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "copt_abi/entry_points.h"
#include "index_list.hpp"
#include "text.hpp"

namespace copt_highs {
namespace {

const char* kind_of(Axis axis) { return axis == Axis::columns ? "column" : "row"; }

int count_of(const copt_prob_s& prob, Axis axis) { return axis == Axis::columns ? prob.num_cols : prob.num_rows; }

// HiGHS's infinities as COPT's.
double to_copt_bound(double bound) {
    // kHighsInf is the floating-point infinity, so these comparisons catch infinite values only
    // and finite ones pass through unchanged.
    if (bound >= kHighsInf) return NAX_COPT_INFINITY;
    if (bound <= -kHighsInf) return -NAX_COPT_INFINITY;
    return bound;
}

// The values an information name reads, or null for a name the axis does not know.
const std::vector<double>* info_values(const HighsLp& lp, Axis axis, std::string_view name) {
    // The pointer leads into the live model, so it must not be kept across a change to it. "Obj"
    // for rows falls through to null and is refused like a misspelt name; letter case matters.
    if (name == "LB") return axis == Axis::columns ? &lp.col_lower_ : &lp.row_lower_;
    if (name == "UB") return axis == Axis::columns ? &lp.col_upper_ : &lp.row_upper_;
    if (name == "Obj" && axis == Axis::columns) return &lp.col_cost_;
    return nullptr;
}

// The entries of one row as (column, value), by increasing column.
using Entries = std::vector<std::pair<int, double>>;

// The entries of the distinct rows `rows` (slot[row] is the position of a
// listed row in `rows`, -1 for the others), read from HiGHS's matrix in either
// of its orientations.
std::vector<Entries> entries_of(const HighsSparseMatrix& matrix, const std::vector<int>& rows,
                                const std::vector<int>& slot) {
    std::vector<Entries> out(rows.size());
    // Column-wise storage scatters a row over the columns, so one sweep of the whole matrix serves
    // all listed rows together. Columns come up in ascending order, which leaves each row's
    // entries already sorted.
    if (matrix.isColwise()) {
        for (HighsInt col = 0; col < matrix.num_col_; ++col)
            for (HighsInt k = matrix.start_[col]; k < matrix.start_[col + 1]; ++k) {
                const int at = slot[static_cast<std::size_t>(matrix.index_[k])];
                if (at >= 0) out[static_cast<std::size_t>(at)].emplace_back(col, matrix.value_[k]);
            }
        return out;
    }
    // Row-wise storage lets only the listed rows be visited. The sort gives the column order that
    // the other branch gets from its outer loop.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Entries& entries = out[r];
        for (HighsInt k = matrix.start_[rows[r]]; k < matrix.start_[rows[r] + 1]; ++k)
            entries.emplace_back(matrix.index_[k], matrix.value_[k]);
        std::ranges::sort(entries, {}, &std::pair<int, double>::first);
    }
    return out;
}

}  // namespace

Outcome<void> get_info(const copt_prob_s& prob, Axis axis, const char* info_name, int count, const int* list,
                       double* info) {
    // Must come before info_values, whose std::string_view parameter cannot be built from a null
    // pointer. The name is also judged before the list, so an unknown one is refused even when
    // count is 0.
    if (info_name == nullptr) return refuse(RetCode::null_argument, "the information name is null");
    const std::vector<double>* values = info_values(prob.highs.getLp(), axis, info_name);
    if (values == nullptr)
        return refuse(RetCode::unknown_name, std::string("unknown ") + kind_of(axis) + " information '" + info_name +
                                                 (axis == Axis::columns ? "'; expected 'LB', 'UB' or 'Obj'"
                                                                        : "'; expected 'LB' or 'UB'"));
    if (auto ok = check_index_list(count, list, kind_of(axis), count_of(prob, axis), false); !ok) return ok;
    if (count > 0 && info == nullptr) return refuse(RetCode::null_argument, "the information array is null");
    for (int k = 0; k < count; ++k) info[k] = to_copt_bound((*values)[static_cast<std::size_t>(list[k])]);
    return {};
}

Outcome<void> get_column_types(const copt_prob_s& prob, int count, const int* list, char* types) {
    if (auto ok = check_index_list(count, list, "column", prob.num_cols, false); !ok) return ok;
    if (count > 0 && types == nullptr) return refuse(RetCode::null_argument, "the type array is null");
    const std::vector<HighsVarType>& integrality = prob.highs.getLp().integrality_;
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(list[k]);
        // HiGHS may leave integrality_ empty for a model without integer columns, so emptiness is
        // tested before indexing; binary_cols gets the same guard.
        const bool integer = !integrality.empty() && integrality[at] == HighsVarType::kInteger;
        const bool binary = !prob.binary_cols.empty() && prob.binary_cols[at];
        // Binary is tested first: HiGHS has no binary type, so a marked column would otherwise
        // read as 'I' or 'C'.
        types[k] = binary ? 'B' : integer ? 'I' : 'C';
    }
    return {};
}

Outcome<std::string> name_of(const copt_prob_s& prob, Axis axis, int index) {
    const int limit = count_of(prob, axis);
    // NameTable::at answers an index beyond its names with an empty name, so without this check
    // index 99 of a ten-column problem would read back as "x99".
    if (index < 0 || index >= limit)
        return refuse(RetCode::invalid_argument, numbered(kind_of(axis), index) + " is out of range: the problem has " +
                                                     std::to_string(limit) + " " + kind_of(axis) + "s");
    const NameTable& names = axis == Axis::columns ? prob.col_names : prob.row_names;
    const std::string_view name = names.at(static_cast<std::size_t>(index));
    if (!name.empty()) return std::string(name);
    // The generated name is not compared with the stored ones: unnamed column 3 reads as "x3" even
    // where another column bears that name.
    return (axis == Axis::columns ? 'x' : 'c') + std::to_string(index);
}

Outcome<void> get_name(const copt_prob_s& prob, Axis axis, int index, char* buffer, int buffer_size,
                       int* required) {
    if (buffer_size < 0) return refuse(RetCode::invalid_argument, "negative buffer size " + std::to_string(buffer_size));
    if (buffer == nullptr && required == nullptr)
        return refuse(RetCode::null_argument, "both the name buffer and the address for its size are null");
    auto name = name_of(prob, axis, index);
    if (!name) return std::unexpected(std::move(name.error()));
    if (name->size() >= static_cast<std::size_t>(INT_MAX))
        return refuse(RetCode::invalid_argument, numbered(kind_of(axis), index) + " has a name too long to report");
    // Set even when the buffer is null or too short, so a caller can ask for the size first and
    // call again with enough room.
    if (required != nullptr) *required = static_cast<int>(name->size()) + 1;
    if (buffer != nullptr && buffer_size > 0) {
        // One byte is kept for the NUL: "width" with buffer_size 4 gives min(5, 3) = 3, so "wid"
        // is written while *required is 6. The positive size tested above keeps the subtraction
        // from wrapping around.
        const std::size_t length = std::min(name->size(), static_cast<std::size_t>(buffer_size) - 1);
        std::memcpy(buffer, name->data(), length);
        buffer[length] = '\0';
    }
    return {};
}

Outcome<void> get_element(const copt_prob_s& prob, int col, int row, double* value) {
    if (col < 0 || col >= prob.num_cols)
        return refuse(RetCode::invalid_argument, "column " + std::to_string(col) + " is out of range: the problem has " +
                                                     std::to_string(prob.num_cols) + " columns");
    if (row < 0 || row >= prob.num_rows)
        return refuse(RetCode::invalid_argument, "row " + std::to_string(row) + " is out of range: the problem has " +
                                                     std::to_string(prob.num_rows) + " rows");
    if (value == nullptr) return refuse(RetCode::null_argument, "the address for the entry is null");
    const HighsSparseMatrix& matrix = prob.highs.getLp().a_matrix_;
    // The major index picks the stored vector to scan and the minor one is searched for in it. For
    // column 2 and row 5 stored column-wise, the entries from start_[2] up to start_[3] are
    // searched for index 5.
    const int major = matrix.isColwise() ? col : row;
    const int minor = matrix.isColwise() ? row : col;
    *value = 0.0;
    for (HighsInt k = matrix.start_[major]; k < matrix.start_[major + 1]; ++k)
        if (matrix.index_[k] == minor) *value = matrix.value_[k];
    return {};
}

Outcome<void> get_rows(const copt_prob_s& prob, int count, const int* list, int* begins, int* counts, int* cols,
                       double* values, int capacity, int* required) {
    if (auto ok = check_index_list(count, list, "row", prob.num_rows, false); !ok) return ok;
    if (cols == nullptr && required == nullptr)
        return refuse(RetCode::null_argument, "the entry index array and the address for the entry count are null");
    if (cols != nullptr && (begins == nullptr || counts == nullptr || values == nullptr))
        return refuse(RetCode::null_argument, "the row begins, counts or entry values are null");
    if (capacity < 0) return refuse(RetCode::invalid_argument, "negative entry array size " + std::to_string(capacity));

    // Gives each distinct row one position in `rows`. For the list {4, 2, 4}, rows becomes {4, 2}
    // with slot[4] = 0 and slot[2] = 1; the second 4 is skipped and shares the first one's
    // entries.
    std::vector<int> slot(static_cast<std::size_t>(prob.num_rows), -1);
    std::vector<int> rows;
    for (int k = 0; k < count; ++k) {
        int& at = slot[static_cast<std::size_t>(list[k])];
        if (at >= 0) continue;
        at = static_cast<int>(rows.size());
        rows.push_back(list[k]);
    }
    const std::vector<Entries> entries = entries_of(prob.highs.getLp().a_matrix_, rows, slot);
    std::int64_t total = 0;
    // A row listed twice counts twice, so the total can exceed the matrix's own entry count; the
    // 64-bit sum lets the int limit be tested without overflow.
    for (int k = 0; k < count; ++k) total += static_cast<std::int64_t>(entries[slot[list[k]]].size());
    if (total > INT_MAX) return refuse(RetCode::invalid_argument, "the listed rows hold more than 2147483647 entries");
    if (required != nullptr) *required = static_cast<int>(total);
    // Comes after *required is set, so a caller whose arrays are too small still learns the size
    // to allocate.
    if (cols != nullptr && total > capacity)
        return refuse(RetCode::invalid_argument, "the entry arrays hold " + std::to_string(capacity) +
                                                     " entries, but the listed rows have " + std::to_string(total));
    int next = 0;
    for (int k = 0; k < count; ++k) {
        const Entries& row = entries[static_cast<std::size_t>(slot[list[k]])];
        // If row 4 has two entries and row 2 has three, the list {4, 2, 4} gives begins 0, 2, 5
        // and counts 2, 3, 2. Without cols, next still advances by the row size, so begins come
        // out the same.
        if (begins != nullptr) begins[k] = next;
        if (counts != nullptr) counts[k] = static_cast<int>(row.size());
        if (cols != nullptr)
            for (const auto& [col, value] : row) {
                cols[next] = col;
                values[next] = value;
                ++next;
            }
        else
            next += static_cast<int>(row.size());
    }
    return {};
}

}  // namespace copt_highs
