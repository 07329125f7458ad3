// compute_iis: COPT_ComputeIIS, "HasIIS", then the four membership getters
// over every column or row.
#include <numeric>

#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"

namespace nax::copt {
namespace {

using IisGetter = COPT_GetColLowerIIS_fn;

// The ids whose flag the getter sets, in id order.
Result<std::vector<std::uint64_t>> members(const CoptApi& api, const char* name, IisGetter* getter, copt_prob* prob,
                                           const std::vector<int>& ids) {
    // One flag per requested id, which the getter fills in the same order.
    std::vector<int> flags(ids.size(), 0);
    if (auto done = copt_call(api, name, getter, prob, static_cast<int>(ids.size()), ids.data(), flags.data()); !done)
        return std::unexpected(std::move(done.error()));
    std::vector<std::uint64_t> found;
    // The position i is stored, not ids[i]. This is right only because the callers pass the full
    // list from all_ids, where the two are equal: flags {0, 1, 1} give {1, 2}.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != 0) found.push_back(i);
    return found;
}

// n must not be negative, as the cast would turn it into an enormous size; compute_iis passes
// counts that checked_c_int has accepted.
std::vector<int> all_ids(int n) {
    std::vector<int> ids(static_cast<std::size_t>(n));
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

}  // namespace

Result<IisMembers> CoptOptimizer::compute_iis() {
    // Every entry point is found first, so that a missing one calls nothing.
    auto compute = optional_entry(*api_, &CoptApi::COPT_ComputeIIS, "COPT_ComputeIIS");
    if (!compute) return std::unexpected(std::move(compute.error()));
    // The order matters: the two column getters come first, then the two row getters. The found
    // and sides arrays below use the same positions.
    const std::pair<const char*, IisGetter* CoptApi::*> getters[] = {
        {"COPT_GetColLowerIIS", &CoptApi::COPT_GetColLowerIIS},
        {"COPT_GetColUpperIIS", &CoptApi::COPT_GetColUpperIIS},
        {"COPT_GetRowLowerIIS", &CoptApi::COPT_GetRowLowerIIS},
        {"COPT_GetRowUpperIIS", &CoptApi::COPT_GetRowUpperIIS},
    };
    IisGetter* found[4] = {};
    for (std::size_t k = 0; k < 4; ++k) {
        auto entry = optional_entry(*api_, getters[k].second, getters[k].first);
        if (!entry) return std::unexpected(std::move(entry.error()));
        found[k] = *entry;
    }
    // The counts are narrowed before the computation, so a model too large for COPT's int fails
    // without running it.
    auto cols = checked_c_int(num_variables_, "variable count");
    if (!cols) return std::unexpected(std::move(cols.error()));
    auto rows = checked_c_int(num_constraints_, "constraint count");
    if (!rows) return std::unexpected(std::move(rows.error()));

    if (auto done = copt_call(*api_, "COPT_ComputeIIS", *compute, prob_.get()); !done)
        return std::unexpected(std::move(done.error()));
    // A successful COPT_ComputeIIS does not by itself mean that a subsystem exists, so the
    // attribute is read before any membership getter is called.
    auto has_iis = attribute<int>("HasIIS", "COPT_GetIntAttr(HasIIS)");
    if (!has_iis) return std::unexpected(std::move(has_iis.error()));
    if (*has_iis == 0)
        return std::unexpected<NaxError>(
            Other{"compute_iis: the model is feasible, so it has no irreducible infeasible subsystem"});

    // Each list serves both the lower and the upper getter of its kind.
    const std::vector<int> col_ids = all_ids(*cols);
    const std::vector<int> row_ids = all_ids(*rows);
    IisMembers iis;
    std::vector<std::uint64_t>* const sides[4] = {&iis.var_lower, &iis.var_upper, &iis.con_lower, &iis.con_upper};
    for (std::size_t k = 0; k < 4; ++k) {
        // Positions 0 and 1 ask about columns, 2 and 3 about rows. An error at any of them drops
        // the lists gathered so far, so the caller gets all four or none.
        auto listed = members(*api_, getters[k].first, found[k], prob_.get(), k < 2 ? col_ids : row_ids);
        if (!listed) return std::unexpected(std::move(listed.error()));
        *sides[k] = std::move(*listed);
    }
    return iis;
}

}  // namespace nax::copt
