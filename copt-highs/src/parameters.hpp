// The parameters a problem accepts, each mapped to its HiGHS option.
//
// A parameter is an int or a double and is set only through the setter of its
// kind; an unknown name, the other setter or a value outside the parameter's
// range is refused with a message saying which.
#pragma once

#include <string_view>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

enum class ParamKind { integer, real };

// COPT_SetIntParam and COPT_SetDblParam (an int arrives here as a double, exactly).
[[nodiscard]] Outcome<void> set_parameter(copt_prob_s& prob, std::string_view name, ParamKind kind, double value);

}  // namespace copt_highs
