// Small pieces of message text shared by the runtime's checks.
#pragma once

#include <string>

#include "nax/text/format.hpp"

namespace copt_highs {

// "column 7"
[[nodiscard]] inline std::string numbered(const char* kind, long long index) {
    return std::string(kind) + " " + std::to_string(index);
}

// A double as every message writes it: shortest round-trip digits, no exponent.
[[nodiscard]] inline std::string number(double value) { return nax::format_double(value); }

}  // namespace copt_highs
