// Deleting variables and constraints. COPT renumbers the remaining columns
// (rows) down in order, and so does everything kept here per variable.
#include <algorithm>
#include <string>
#include <variant>

#include "id_range.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"

namespace nax::copt {
namespace {

// The ids in increasing order, each checked to name an item and to appear once.
OpResult<std::vector<int>> deletion_list(std::vector<std::uint64_t> ids, std::uint64_t count, const IdKind& kind) {
    if (auto in_range = check_ids(ids, count, kind); !in_range) return std::unexpected(std::move(in_range.error()));
    std::ranges::sort(ids);
    if (const auto repeated = std::ranges::adjacent_find(ids); repeated != ids.end())
        return std::unexpected(OpError{ErrorKind::Duplicate, std::string(kind.singular) + " index " +
                                                                 std::to_string(*repeated) + " is listed more than once"});
    return std::vector<int>(ids.begin(), ids.end());  // below the count, which COPT holds as an int
}

// The new id of `id` once the sorted ids `deleted` are gone; nullopt for a deleted one.
std::optional<std::uint64_t> renumbered(std::uint64_t id, const std::vector<int>& deleted) {
    const auto below = std::ranges::lower_bound(deleted, static_cast<int>(id));
    if (below != deleted.end() && static_cast<std::uint64_t>(*below) == id) return std::nullopt;
    return id - static_cast<std::uint64_t>(below - deleted.begin());
}

// The kept objective over the remaining variables: terms of deleted ones dropped, the others renumbered.
ScalarFunctionType without_variables(const ScalarFunctionType& function, const std::vector<int>& deleted) {
    if (const auto* variable = std::get_if<VariableFunction>(&function)) {
        if (const auto id = renumbered(variable->variable, deleted)) return VariableFunction{*id};
        return LinearFunction{};
    }
    const auto& linear = std::get<LinearFunction>(function);
    LinearFunction kept{{}, linear.constant};
    for (const LinearTerm& term : linear.terms)
        if (const auto id = renumbered(term.variable, deleted)) kept.terms.push_back({*id, term.coefficient});
    return kept;
}

}  // namespace

OpStatus CoptOptimizer::delete_variables(std::vector<std::uint64_t> vars) {
    auto columns = deletion_list(std::move(vars), num_variables_, kVariableIds);
    if (!columns) return std::unexpected(std::move(columns.error()));
    auto entry = optional_entry(*api_, &CoptApi::COPT_DelCols, "COPT_DelCols");
    if (!entry) return std::unexpected(OpError(entry.error()));
    if (columns->empty()) return {};
    // Made before the call, so that nothing can fail once COPT has deleted the columns.
    std::optional<ScalarFunctionType> objective;
    if (objective_) objective = without_variables(*objective_, *columns);
    if (auto done = copt_call(*api_, "COPT_DelCols", *entry, prob_.get(), static_cast<int>(columns->size()),
                              columns->data());
        !done)
        return done;
    num_variables_ -= columns->size();
    objective_ = std::move(objective);
    invalidate_solution();
    return {};
}

OpStatus CoptOptimizer::delete_constraints(std::vector<std::uint64_t> cons) {
    auto rows = deletion_list(std::move(cons), num_constraints_, kConstraintIds);
    if (!rows) return std::unexpected(std::move(rows.error()));
    auto entry = optional_entry(*api_, &CoptApi::COPT_DelRows, "COPT_DelRows");
    if (!entry) return std::unexpected(OpError(entry.error()));
    if (rows->empty()) return {};
    if (auto done = copt_call(*api_, "COPT_DelRows", *entry, prob_.get(), static_cast<int>(rows->size()), rows->data());
        !done)
        return done;
    num_constraints_ -= rows->size();
    invalidate_solution();
    return {};
}

}  // namespace nax::copt
