// The checks of a batch of columns and their texts, shared by add_variables,
// add_variable_block and the objective setters.
#pragma once

#include <cstdint>
#include <span>

#include "nax/core/errors.hpp"

namespace nax::copt {

// InvalidInput "{label} cannot contain NaN, got NaN" when a value is NaN.
[[nodiscard]] Status check_no_nan(std::span<const double> values, const char* label);

// InvalidInput "variable {first + i} has lower bound {lo} greater than upper bound {up}"
// for the first column i whose bounds cross; a null side is its default (0 or +infinity).
[[nodiscard]] Status check_bound_order(std::uint64_t first, std::uint64_t n, const double* lower,
                                       const double* upper);

// InvalidInput "objective coefficient must be finite, got {value}", or "... must be below
// 1e30 in magnitude, got {value}": at COPT's infinity a cost is no finite cost.
[[nodiscard]] Status check_objective_coefficient(double value);

}  // namespace nax::copt
