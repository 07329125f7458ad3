// The IndexError of an id past the end of the model's variables or constraints:
// "{kind} index {i} is out of range (the model has {n} {kinds})".
#pragma once

#include <cstdint>
#include <span>

namespace quorlix {

// What the ids of an argument count: "variable" ids up to the model's
// variables, "constraint" ids up to its constraints.
struct IdKind {
    const char* singular;
    const char* plural;
};
inline constexpr IdKind kVariables{"variable", "variables"};
inline constexpr IdKind kConstraints{"constraint", "constraints"};

// False with the IndexError set for the first id at or past `count`.
[[nodiscard]] bool check_ids(std::span<const std::uint64_t> ids, std::uint64_t count, const IdKind& kind) noexcept;
[[nodiscard]] inline bool check_id(std::uint64_t id, std::uint64_t count, const IdKind& kind) noexcept {
    return check_ids(std::span<const std::uint64_t>(&id, 1), count, kind);
}

}  // namespace quorlix
