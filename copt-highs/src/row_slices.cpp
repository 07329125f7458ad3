#include "row_slices.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace copt_highs {
namespace {

// A slice's copy in HiGHS is at most about 3 MB: 65,536 rows or 262,144 entries.
constexpr int kSliceRows = 1 << 16;
constexpr int kSliceEntries = 1 << 18;

// HiGHS has no call that reserves room for rows to come. Its getters return its own
// members (never const objects), whose capacity alone changes here; the vectors
// listed are the ones HiGHS resizes for every row it appends. The matrix's are
// reserved once it is row-wise, the form in which rows are appended to it.
void reserve_rows(Highs& highs, std::size_t rows, std::size_t entries) {
    auto& lp = const_cast<HighsLp&>(highs.getLp());
    lp.row_lower_.reserve(rows);
    lp.row_upper_.reserve(rows);
    if (!lp.row_names_.empty()) lp.row_names_.reserve(rows);
    if (lp.scale_.has_scaling) lp.scale_.row.reserve(rows);
    if (lp.a_matrix_.isRowwise()) {
        lp.a_matrix_.start_.reserve(rows + 1);
        lp.a_matrix_.index_.reserve(entries);
        lp.a_matrix_.value_.reserve(entries);
    }
    auto& solution = const_cast<HighsSolution&>(highs.getSolution());
    solution.row_value.reserve(rows);
    solution.row_dual.reserve(rows);
    const_cast<HighsBasis&>(highs.getBasis()).row_status.reserve(rows);
}

// The rows from `first` in one slice: up to kSliceRows, fewer where their entries
// would pass kSliceEntries, never none.
int slice_end(const int* starts, int count, int num_nonzeros, int first) {
    const int end = first + std::min(kSliceRows, count - first);
    const auto entries_before = [&](int row) { return row < count ? starts[row] : num_nonzeros; };
    if (starts == nullptr || entries_before(end) - starts[first] <= kSliceEntries) return end;
    const int* past = std::upper_bound(starts + first + 1, starts + end, starts[first] + kSliceEntries);
    return std::max(first + 1, static_cast<int>(past - starts) - 1);
}

}  // namespace

bool append_rows(Highs& highs, int count, const double* lower, const double* upper, const SparseBlock& block) {
    const int num_nonzeros = block.num_nonzeros();
    const HighsSparseMatrix& matrix = highs.getLp().a_matrix_;
    const bool sliced =
        (count > kSliceRows || num_nonzeros > kSliceEntries) && (matrix.isRowwise() || matrix.numNz() == 0);
    if (!sliced)
        return highs.addRows(count, lower, upper, num_nonzeros, block.starts(), block.indices(), block.values()) !=
               HighsStatus::kError;

    const int first_row = highs.getNumRow();
    const std::size_t rows = static_cast<std::size_t>(first_row) + static_cast<std::size_t>(count);
    const std::size_t entries = static_cast<std::size_t>(matrix.numNz()) + static_cast<std::size_t>(num_nonzeros);
    const int* starts = block.starts();  // null when the block has no entries
    std::vector<int> slice_starts;       // a later slice's starts, from 0 as HiGHS takes them
    if (starts != nullptr) slice_starts.reserve(static_cast<std::size_t>(std::min(count, kSliceRows)));
    for (int begin = 0; begin < count;) {
        const int end = slice_end(starts, count, num_nonzeros, begin);
        const int offset = starts != nullptr ? starts[begin] : 0;
        const int slice_nonzeros = (end < count && starts != nullptr ? starts[end] : num_nonzeros) - offset;
        const int* highs_starts = starts != nullptr ? starts + begin : nullptr;
        if (begin > 0 && starts != nullptr) {
            slice_starts.resize(static_cast<std::size_t>(end - begin));
            std::transform(starts + begin, starts + end, slice_starts.begin(), [offset](int s) { return s - offset; });
            highs_starts = slice_starts.data();
        }
        if (highs.addRows(end - begin, lower + begin, upper + begin, slice_nonzeros, highs_starts,
                          slice_nonzeros > 0 ? block.indices() + offset : nullptr,
                          slice_nonzeros > 0 ? block.values() + offset : nullptr) == HighsStatus::kError) {
            if (begin > 0) highs.deleteRows(first_row, first_row + begin - 1);
            return false;
        }
        reserve_rows(highs, rows, entries);  // no-op once everything is reserved
        begin = end;
    }
    return true;
}

}  // namespace copt_highs
