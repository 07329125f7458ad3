/*
 * Adds a block of columns to a COPT problem from optional names, types and bounds. add_variables
 * turns each argument into an array of n entries, checks them all, and then hands them to COPT in
 * one call. A bad argument is returned as an error before COPT is called. num_variables_ moves on
 * only after COPT accepts the block, so it is also the index at which the next block starts.
 */
#include <cmath>
#include <limits>
#include <string>

#include "bounds.hpp"
#include "column_checks.hpp"
#include "nax/copt/c_string_array.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/text/utf8.hpp"
#include "nax/copt/utils.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {
namespace {

Result<std::vector<char>> column_types(std::optional<VarTypeList> vtypes, std::uint64_t n) {
    if (!vtypes) return std::vector<char>(n, 'C');
    if (auto ok = ensure_len(vtypes->size(), n, "variable types"); !ok) return std::unexpected(std::move(ok.error()));
    std::vector<char> types(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        auto type = map_variable_type((*vtypes)[i]);
        if (!type) return std::unexpected(std::move(type.error()));
        types[i] = *type;
    }
    return types;
}

// Default names are numbered from the problem-wide index `first`, but a single base name is
// numbered from 0 in each call: base "flow" becomes the prefix "flow_" with start 0.
Result<CStringArray> column_names(std::optional<NameType> names, std::uint64_t n, std::uint64_t first) {
    if (!names) return CStringArray::Numbered("x", first, n, "variable name");
    if (auto* single = std::get_if<SingleName>(&*names)) {
        single->base += '_';
        return CStringArray::Numbered(single->base, 0, n, "variable name");
    }
    auto& list = std::get<NameList>(*names);
    // The length is checked while the list is still whole; the next step moves it away.
    if (auto ok = ensure_len(list.size(), n, "variable names"); !ok) return std::unexpected(std::move(ok.error()));
    return CStringArray::New(std::move(list), "variable name");
}

}  // namespace

Result<char> map_variable_type(char32_t vtype) {
    // The cast loses nothing, since the three accepted letters are ASCII.
    if (vtype == U'C' || vtype == U'B' || vtype == U'I') return static_cast<char>(vtype);
    std::string message = "unsupported COPT variable type '";
    // append_utf8 writes U+FFFD for a value that is no character, so the message stays valid UTF-8
    // whatever the caller passed.
    append_utf8(message, vtype);
    message += "'; expected 'C', 'B', or 'I'";
    return invalid_input(std::move(message));
}

Result<std::vector<double>> expand_bounds(std::optional<BoundsType> bounds, std::uint64_t n, const char* label,
                                          double default_value) {
    std::vector<double> values;
    if (!bounds) {
        values.assign(n, default_value);
    } else if (const auto* scalar = std::get_if<ScalarBound>(&*bounds)) {
        values.assign(n, scalar->value);
    } else {
        auto& list = std::get<BoundList>(*bounds);
        if (auto ok = ensure_len(list.size(), n, label); !ok) return std::unexpected(std::move(ok.error()));
        values = std::move(list);
    }
    // Ordered comparisons with NaN are false, so it is refused here, before bounds are compared or
    // clamped.
    if (auto ok = check_no_nan(values, label); !ok) return std::unexpected(std::move(ok.error()));
    return values;
}

Result<std::vector<VarId>> CoptOptimizer::add_variables(std::uint64_t n, std::optional<NameType> names,
                                                        std::optional<VarTypeList> vtypes,
                                                        std::optional<BoundsType> lbs,
                                                        std::optional<BoundsType> ubs, BeforeAdd* before_add) {
    const std::uint64_t first = num_variables_;
    auto count = checked_c_int(n, "variable count");
    if (!count) return std::unexpected(std::move(count.error()));
    // Written as a subtraction because first + n could itself wrap. Passing it makes every first +
    // i below, and the new count, exact.
    if (n > std::numeric_limits<std::uint64_t>::max() - first) return invalid_input("variable count overflow");

    auto lower = expand_bounds(std::move(lbs), n, "lower bounds", 0.0);
    if (!lower) return std::unexpected(std::move(lower.error()));
    auto upper = expand_bounds(std::move(ubs), n, "upper bounds", std::numeric_limits<double>::infinity());
    if (!upper) return std::unexpected(std::move(upper.error()));
    // The order is judged on the caller's values, before clamping can change them.
    if (auto ok = check_bound_order(first, n, lower->data(), upper->data()); !ok)
        return std::unexpected(std::move(ok.error()));
    for (double& bound : *lower) bound = clamp_to_copt(bound);
    for (double& bound : *upper) bound = clamp_to_copt(bound);

    auto types = column_types(std::move(vtypes), n);
    if (!types) return std::unexpected(std::move(types.error()));
    auto column_names_array = column_names(std::move(names), n, first);
    if (!column_names_array) return std::unexpected(std::move(column_names_array.error()));

    // Built before the call, so nothing can fail once COPT holds the columns.
    std::vector<VarId> ids(n);
    // With first = 5 and n = 3 the ids are 5, 6 and 7.
    for (std::uint64_t i = 0; i < n; ++i) ids[i] = VarId{first + i};
    // The hook runs once every argument has passed, and also for n = 0. It runs before COPT is
    // called, so a COPT failure can still follow it.
    if (before_add) before_add->ready(first, n);
    // An empty block leaves COPT, the count and the current solution alone.
    if (n == 0) return ids;

    // The five null pointers stand for objective costs and matrix entries, so the new columns
    // start with neither.
    auto added = call("COPT_AddCols", &CoptApi::COPT_AddCols, *count, nullptr, nullptr, nullptr, nullptr, nullptr,
                      types->data(), lower->data(), upper->data(), column_names_array->data());
    if (!added) return std::unexpected(std::move(added.error()));
    // Reached only on success: after a failed call the count and the solution state are as before.
    num_variables_ = first + n;
    invalidate_solution();
    return ids;
}

}  // namespace nax::copt
