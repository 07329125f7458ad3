/*
 * Checks ids and list lengths before they are used as indices, and returns an error that states
 * the offending number and the limit. The optimizer's two methods supply their own model counts to
 * check_ids. An empty list passes.
 */
#include "id_range.hpp"

#include <climits>
#include <string>

#include "nax/copt/optimizer.hpp"

namespace nax::copt {

OpStatus check_ids(std::span<const std::uint64_t> ids, std::uint64_t count, const IdKind& kind) {
    for (const std::uint64_t id : ids) {
        // Ids count from 0, so a count of 3 admits 0, 1 and 2, and a count of 0 admits none.
        if (id < count) continue;
        return std::unexpected(OpError{ErrorKind::OutOfRange,
                                       std::string(kind.singular) + " index " + std::to_string(id) +
                                           " is out of range (the model has " + std::to_string(count) + " " +
                                           kind.plural + ")"});
    }
    return {};
}

OpResult<int> column_index(std::uint64_t var, std::uint64_t num_variables) {
    if (auto in_range = check_ids({&var, 1}, num_variables, kVariableIds); !in_range)
        return std::unexpected(std::move(in_range.error()));
    // Reached only for an id the model has, so it matters once a model exceeds 2147483648
    // variables. It must precede the narrowing cast.
    if (var > static_cast<std::uint64_t>(INT_MAX)) return invalid_input("variable index exceeds COPT's c_int range");
    return static_cast<int>(var);
}

OpStatus check_length(std::size_t actual, std::size_t expected, const char* parameter) {
    if (actual == expected) return {};
    // The parameter name goes into the text and also into its own field of the error.
    return std::unexpected(OpError{ErrorKind::WrongLength,
                                   std::string(parameter) + " has length " + std::to_string(actual) + ", expected " +
                                       std::to_string(expected),
                                   parameter});
}

OpStatus CoptOptimizer::check_variable_ids(std::span<const std::uint64_t> ids) const {
    return check_ids(ids, num_variables_, kVariableIds);
}

OpStatus CoptOptimizer::check_constraint_ids(std::span<const std::uint64_t> ids) const {
    return check_ids(ids, num_constraints_, kConstraintIds);
}

}  // namespace nax::copt
