// The one check of a list argument of our own methods against its ids.
#pragma once

#include <cstddef>

#include "nax/core/op_error.hpp"

namespace nax::copt {

// WrongLength, noted with the argument: "{parameter} has length {actual}, expected {expected}".
[[nodiscard]] OpStatus check_length(std::size_t actual, std::size_t expected, const char* parameter);

}  // namespace nax::copt
