/*
 * Carries out what a running solver callback may ask for: reading progress values, offering a
 * solution, adding a lazy constraint or stopping the solve. Requests go through callback_call,
 * which looks up the optional library function and turns a failure into an error. Arguments are
 * checked before the solver is called, with ids compared to num_variables_. The information,
 * solution and constraint calls pass cbdata_, while interrupt passes prob_.
 */
#include "nax/copt/callback_context.hpp"

#include <cmath>
#include <string>

#include "bounds.hpp"
#include "id_range.hpp"
#include "nax/copt/copt_rows.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"

namespace nax::copt {
namespace {

// One call of an optional callback entry point: missing_entry_point's error when
// the library lacks it, native_error's "COPT error in {entry}({name})" when it fails.
template <class Entry, class... Args>
Status callback_call(const CoptApi& api, Entry* CoptApi::*entry, const char* entry_name, const char* info_name,
                     Args... args) {
    auto found = optional_entry(api, entry, entry_name);
    if (!found) return std::unexpected(std::move(found.error()));
    // With a null info_name the error context is the entry name alone. Otherwise the name is added
    // to it, so a failed read tells which value was asked for.
    if (info_name == nullptr) return copt_call(api, entry_name, *found, args...);
    return copt_call(api, NamedContext{entry_name, info_name}, *found, args...);
}

}  // namespace

OpStatus CoptCallbackContext::check_variable_ids(std::span<const std::uint64_t> ids) const {
    return check_ids(ids, num_variables_, kVariableIds);
}

Result<double> CoptCallbackContext::real_info(const char* name) const {
    double value = 0.0;
    auto read = callback_call(*api_, &CoptApi::COPT_GetCallbackInfo, "COPT_GetCallbackInfo", name, cbdata_, name,
                              static_cast<void*>(&value));
    if (!read) return std::unexpected(std::move(read.error()));
    return value;
}

// The library gets an untyped pointer and no size, so the caller must choose this or real_info to
// match the type of the named value.
Result<int> CoptCallbackContext::int_info(const char* name) const {
    int value = 0;
    auto read = callback_call(*api_, &CoptApi::COPT_GetCallbackInfo, "COPT_GetCallbackInfo", name, cbdata_, name,
                              static_cast<void*>(&value));
    if (!read) return std::unexpected(std::move(read.error()));
    return value;
}

// Reads the whole column array even when ids are given, then picks from it in the order of ids.
// With values {5, 6, 7}, ids {2, 0, 2} give {7, 5, 7}, and an empty list gives an empty result.
// Without ids the full array is returned. The ids are checked first because the picking loop
// indexes without a bounds check.
OpResult<std::vector<double>> CoptCallbackContext::column_info(
    const char* name, const std::optional<std::vector<std::uint64_t>>& ids) const {
    if (ids) {
        if (auto in_range = check_variable_ids(*ids); !in_range)
            return std::unexpected(std::move(in_range.error()));
    }
    std::vector<double> all(num_variables_);
    auto read = callback_call(*api_, &CoptApi::COPT_GetCallbackInfo, "COPT_GetCallbackInfo", name, cbdata_, name,
                              static_cast<void*>(data_or_null(all)));
    if (!read) return std::unexpected(std::move(read.error()));
    if (!ids) return all;
    std::vector<double> picked;
    picked.reserve(ids->size());
    for (const std::uint64_t id : *ids) picked.push_back(all[id]);
    return picked;
}

OpResult<std::optional<double>> CoptCallbackContext::add_solution(std::span<const std::uint64_t> ids,
                                                                  std::span<const double> values) const {
    // Columns that ids does not mention keep this marker, so a partial solution can be offered.
    std::vector<double> solution(num_variables_, kUnsetSolutionValue);
    for (const std::uint64_t id : ids) {
        if (auto column = column_index(id, num_variables_); !column) return std::unexpected(std::move(column.error()));
    }
    // Must come before the loop below, which reads values[k] for every k in ids.
    if (auto fits = check_length(values.size(), ids.size(), "values"); !fits) return std::unexpected(fits.error());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (std::isnan(values[k]))
            return invalid_input("solution values cannot contain NaN, got NaN");
        // If an id occurs twice, the later value overwrites the earlier one.
        solution[ids[k]] = clamp_to_copt(values[k]);
    }
    double objective = 0.0;
    auto added = callback_call(*api_, &CoptApi::COPT_AddCallbackSolution, "COPT_AddCallbackSolution", nullptr,
                               cbdata_, static_cast<const double*>(data_or_null(solution)), &objective);
    if (!added) return std::unexpected(OpError(added.error()));
    // The negated comparison also catches NaN. An infinite or NaN objective becomes an empty
    // optional, which is a success without an objective and not an error.
    if (!(std::fabs(objective) < NAX_COPT_INFINITY)) return std::optional<double>();
    return std::optional<double>(objective);
}

OpStatus CoptCallbackContext::add_lazy_constraint(const LinearFunction& function, const ScalarSetType& set) const {
    // The solver call takes one sense and one right-hand side, so a two-sided set is refused here.
    char sense = 0;
    if (std::holds_alternative<AtMost>(set))
        sense = 'L';
    else if (std::holds_alternative<AtLeast>(set))
        sense = 'G';
    else if (std::holds_alternative<Equal>(set))
        sense = 'E';
    else
        return invalid_input("a lazy constraint has one side: at most, at least or equal");
    const std::vector<ScalarFunctionType> functions{function};
    const std::vector<ScalarSetType> sets{set};
    // The checks and texts of add_constraint, for the row this one would be.
    auto rows = build_copt_rows(functions, sets, std::nullopt, num_constraints_, num_variables_);
    if (!rows) return std::unexpected(OpError(rows.error()));
    // The builder has already moved the function's constant to the bounds, so x + 2 <= 5 gives 3
    // here. For 'E' both bounds are equal and either would do.
    const double rhs = sense == 'L' ? rows->upper[0] : rows->lower[0];
    return callback_call(*api_, &CoptApi::COPT_AddCallbackLazyConstr, "COPT_AddCallbackLazyConstr", nullptr, cbdata_,
                         rows->row_counts[0], data_or_null(rows->column_indices), data_or_null(rows->values), sense,
                         rhs);
}

Status CoptCallbackContext::interrupt() const {
    return callback_call(*api_, &CoptApi::COPT_Interrupt, "COPT_Interrupt", nullptr, prob_);
}

}  // namespace nax::copt
