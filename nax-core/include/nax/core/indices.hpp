// Identifiers of variables and constraints: the 0-based column or row position
// in the solver's problem, in order of creation.
#pragma once

#include <cstdint>

namespace nax {

struct VarId {
    std::uint64_t value;
    friend bool operator==(VarId, VarId) = default;
};

struct ConstrId {
    std::uint64_t value;
    friend bool operator==(ConstrId, ConstrId) = default;
};

}  // namespace nax
