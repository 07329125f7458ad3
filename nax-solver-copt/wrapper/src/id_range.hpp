// The one check of the ids that our own operations take: each must name a
// variable or a constraint of the model.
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

}  // namespace nax::copt
