/*
 * Appends rows to the COPT model from scalar functions, linear arrays or a CSR view. A builder
 * checks each form and lays it out as a block, which append_rows sends to COPT in one call. New
 * ids continue from num_constraints_ as it stood at the start, and that count moves on only after
 * COPT has accepted the rows.
 */
#include <limits>
#include <type_traits>

#include "bounds.hpp"
#include "nax/copt/copt_rows.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"

namespace nax::copt {

Result<std::vector<ConstrId>> CoptOptimizer::add_constraints(std::vector<ScalarFunctionType> functions,
                                                             std::vector<ScalarSetType> sets,
                                                             std::optional<NameList> names,
                                                             BeforeAdd* before_add) {
    return add_rows(std::move(functions), sets, std::move(names), before_add);
}

Result<std::vector<ConstrId>> CoptOptimizer::add_linear_constraints(LinearFunctionArrays functions,
                                                             std::vector<ScalarSetType> sets,
                                                             std::optional<NameList> names,
                                                             BeforeAdd* before_add) {
    return add_rows(std::move(functions), sets, std::move(names), before_add);
}

// The shared path of the two public methods above. Functions must offer size() and a default
// constructor, the latter to release its storage early.
template <class Functions>
Result<std::vector<ConstrId>> CoptOptimizer::add_rows(Functions functions,
                                                      const std::vector<ScalarSetType>& sets,
                                                      std::optional<NameList> names, BeforeAdd* before_add) {
    const std::uint64_t n = functions.size();
    const std::uint64_t first = num_constraints_;
    auto count = checked_c_int(n, "constraint count");
    if (!count) return std::unexpected(std::move(count.error()));
    // The ids run up to first + n - 1. Subtracting from the maximum tests this without the test
    // itself overflowing.
    if (n > std::numeric_limits<std::uint64_t>::max() - first) return invalid_input("constraint count overflow");

    // The lambda is called at once, so that rows can be initialised from whichever builder fits
    // the type. The linear arrays are moved into their builder; the other functions are only read
    // and stay in memory until the reset below.
    auto rows = [&] {
        if constexpr (std::is_same_v<Functions, LinearFunctionArrays>)
            return build_batch_rows(std::move(functions), sets, std::move(names), first, num_variables_);
        else
            return build_copt_rows(functions, sets, std::move(names), first, num_variables_);
    }();
    if (!rows) return std::unexpected(std::move(rows.error()));
    // The block holds all COPT needs; freeing the functions now lowers the peak.
    functions = Functions{};

    // Built before the call, so nothing can fail once COPT holds the rows.
    std::vector<ConstrId> ids(n);
    // With 5 rows present and 3 added, the ids are 5, 6 and 7.
    for (std::uint64_t i = 0; i < n; ++i) ids[i] = ConstrId{first + i};
    // The hook runs once the local checks have passed, and for an empty batch too. It comes before
    // COPT is called, so it does not prove that the rows were added.
    if (before_add) before_add->ready(first, n);
    // An empty batch makes no COPT call and leaves the current solution valid.
    if (n == 0) return ids;

    if (auto added = append_rows(*count, rows->block()); !added) return std::unexpected(std::move(added.error()));
    return ids;
}

// Returns only the first new id; row i of the view gets that id plus i. For an empty view the
// result is the current row count, which names no row yet.
Result<std::uint64_t> CoptOptimizer::add_csr_constraints(const CsrRowsView& rows, std::optional<NameList> names,
                                                         BeforeAdd* before_add) {
    const std::uint64_t n = rows.lower.size();
    const std::uint64_t first = num_constraints_;
    auto count = checked_c_int(n, "constraint count");
    if (!count) return std::unexpected(std::move(count.error()));
    if (n > std::numeric_limits<std::uint64_t>::max() - first) return invalid_input("constraint count overflow");
    auto block = build_csr_rows(rows, std::move(names), first, num_variables_);
    if (!block) return std::unexpected(std::move(block.error()));
    if (before_add) before_add->ready(first, n);
    if (n == 0) return first;
    if (auto added = append_rows(*count, block->block()); !added) return std::unexpected(std::move(added.error()));
    return first;
}

// The null pointer stands where COPT takes row senses; without them it reads the two arrays that
// follow as lower and upper bounds. The count must stay equal to COPT's own number of rows, since
// it is the base of the next ids, so a failed call leaves it alone.
Status CoptOptimizer::append_rows(int n, const RowBlock& block) {
    auto added = call("COPT_AddRows", &CoptApi::COPT_AddRows, n, block.row_starts, block.row_counts,
                      block.column_indices, block.values, nullptr, block.lower, block.upper, block.names);
    if (!added) return added;
    num_constraints_ += static_cast<std::uint64_t>(n);
    invalidate_solution();
    return {};
}

}  // namespace nax::copt
