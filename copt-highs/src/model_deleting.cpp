#include "model_deleting.hpp"

#include <type_traits>
#include <vector>

#include "index_list.hpp"
#include "model_building.hpp"

namespace copt_highs {
namespace {

static_assert(std::is_same_v<HighsInt, int>, "HiGHS's deletion mask doubles as the name table's flags");

// HiGHS's mask of the listed indices: 1 for each one to delete.
std::vector<HighsInt> mask_of(int count, const int* list, int limit) {
    std::vector<HighsInt> mask(static_cast<std::size_t>(limit), 0);
    for (int k = 0; k < count; ++k) mask[static_cast<std::size_t>(list[k])] = 1;
    return mask;
}

// What any deletion changes beside HiGHS: the start, the basis and the pool refer to the old numbering.
void forget_the_last_solve(copt_prob_s& prob) noexcept {
    prob.largest.forget();
    prob.pool.clear();
    prob.mip_start_cols.clear();
    prob.mip_start_values.clear();
    prob.last_solve_optimal = false;
}

}  // namespace

Outcome<void> delete_columns(copt_prob_s& prob, int count, const int* cols) {
    if (auto ok = check_index_list(count, cols, "column", prob.num_cols, true); !ok) return ok;
    if (count == 0) return {};
    std::vector<HighsInt> mask = mask_of(count, cols, prob.num_cols);
    const std::vector<HighsInt> deleted = mask;  // HiGHS overwrites its mask with the new indices
    const std::vector<HighsVarType>& integrality = prob.highs.getLp().integrality_;
    int integer_deleted = 0;
    if (!integrality.empty())
        for (int k = 0; k < count; ++k)
            integer_deleted += integrality[static_cast<std::size_t>(cols[k])] == HighsVarType::kInteger ? 1 : 0;

    if (prob.highs.deleteCols(mask.data()) == HighsStatus::kError) return std::unexpected(highs_refused("deletion"));
    prob.col_names.erase(deleted);
    if (!prob.binary_cols.empty()) {
        std::size_t kept = 0;
        for (std::size_t j = 0; j < prob.binary_cols.size(); ++j)
            if (deleted[j] == 0) prob.binary_cols[kept++] = prob.binary_cols[j];
        prob.binary_cols.resize(kept);
    }
    prob.num_cols -= count;
    prob.num_integer_cols -= integer_deleted;
    // Without integer columns HiGHS holds no types at all, as for a model built without them
    // (its LP writer would otherwise write empty integer sections).
    if (prob.num_integer_cols == 0) prob.highs.clearIntegrality();
    forget_the_last_solve(prob);
    return {};
}

Outcome<void> delete_rows(copt_prob_s& prob, int count, const int* rows) {
    if (auto ok = check_index_list(count, rows, "row", prob.num_rows, true); !ok) return ok;
    if (count == 0) return {};
    std::vector<HighsInt> mask = mask_of(count, rows, prob.num_rows);
    const std::vector<HighsInt> deleted = mask;
    if (prob.highs.deleteRows(mask.data()) == HighsStatus::kError) return std::unexpected(highs_refused("deletion"));
    prob.row_names.erase(deleted);
    prob.num_rows -= count;
    forget_the_last_solve(prob);
    return {};
}

}  // namespace copt_highs
