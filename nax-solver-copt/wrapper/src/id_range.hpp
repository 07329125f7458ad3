// The one check of the ids that our own operations take: each must name a
// variable or a constraint of the model; and of the lists that go with them.
#pragma once

#include <cstdint>
#include <span>

#include "nax/core/op_error.hpp"

namespace nax::copt {

struct IdKind {
    const char* singular;
    const char* plural;
};
inline constexpr IdKind kVariableIds{"variable", "variables"};
inline constexpr IdKind kConstraintIds{"constraint", "constraints"};

// OutOfRange "{kind} index {id} is out of range (the model has {count} {kinds})"
// for the first id at or past `count`.
[[nodiscard]] OpStatus check_ids(std::span<const std::uint64_t> ids, std::uint64_t count, const IdKind& kind);

// The variable as COPT's column index: check_ids' error past the end, InvalidInput beyond c_int.
[[nodiscard]] OpResult<int> column_index(std::uint64_t var, std::uint64_t num_variables);

// A list of our own methods with another length than its ids: WrongLength,
// noted with the argument, "{parameter} has length {actual}, expected {expected}".
[[nodiscard]] OpStatus check_length(std::size_t actual, std::size_t expected, const char* parameter);

}  // namespace nax::copt
