// The parameters a problem accepts, each mapped to its HiGHS option.
//
// A parameter is an int or a double and is set and read only through the
// entry points of its kind; an unknown name, the other kind's entry point or a
// value outside the parameter's range is refused with a message saying which.
// Reads answer from the problem's own record of what was set, never from
// HiGHS's options, which lose information (Threads -1 and 0 are both HiGHS's 0).
#pragma once

#include <string_view>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

enum class ParamKind { integer, real };

// What a parameter getter reads: the current value, or the default, minimum or maximum.
enum class ParamField { current, default_value, minimum, maximum };

// COPT_SetIntParam and COPT_SetDblParam (an int arrives here as a double, exactly).
[[nodiscard]] Outcome<void> set_parameter(copt_prob_s& prob, std::string_view name, ParamKind kind, double value);

// COPT_GetIntParam, COPT_GetDblParam and their Def, Min and Max forms (an int
// parameter's value is a double here, exactly).
[[nodiscard]] Outcome<double> get_parameter(const copt_prob_s& prob, std::string_view name, ParamKind kind,
                                            ParamField field);

}  // namespace copt_highs
