// The conversions that add_constraint and the callback's add_lazy_constraint
// share, so that both refuse with the same texts.
#pragma once

#include <optional>
#include <vector>

#include "convert.hpp"
#include "nax/core/functions.hpp"
#include "nax/core/sets.hpp"

namespace quorlix {

// "<", "=", ">" with the right-hand side; ValueError for any other character.
[[nodiscard]] std::optional<nax::ScalarSetType> scalar_set(char32_t sense, double rhs);

// The function of variables, coefficients and constant, or ValueError
// "{label} has length ..." when the two lists differ.
[[nodiscard]] std::optional<nax::LinearFunction> linear_function(TermVariables vars, const std::vector<double>& coeffs,
                                                                 double constant, const char* label);

}  // namespace quorlix
