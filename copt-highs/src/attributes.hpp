// The attributes a problem reports, int or double, each read through the
// getter of its kind.
#pragma once

#include <string_view>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// COPT_GetIntAttr
[[nodiscard]] Outcome<int> get_int_attribute(const copt_prob_s& prob, std::string_view name);
// COPT_GetDblAttr
[[nodiscard]] Outcome<double> get_double_attribute(const copt_prob_s& prob, std::string_view name);

}  // namespace copt_highs
