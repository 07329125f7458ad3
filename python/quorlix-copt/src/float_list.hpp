// A new Python list of floats from native values: the answer of every getter
// that returns one value per variable or constraint.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "py.hpp"

namespace quorlix {

// The values at `ids`, or all of them in order; nullptr with the error set on
// failure. The ids were checked against the values' count.
[[nodiscard]] PyObject* float_list(std::span<const double> values,
                                   const std::optional<std::vector<std::uint64_t>>& ids = std::nullopt);

}  // namespace quorlix
