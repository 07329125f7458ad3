// The one float formatter of every message: the shortest digits that read back
// to the same double, written positionally (never with an exponent), without a
// fractional part when integral; "NaN", "inf", "-inf" and "-0" for the special
// values. 1e30 prints as "1" and thirty zeros, 1e-7 as "0.0000001".
#pragma once

#include <string>

namespace nax {

void append_double(std::string& out, double value);
[[nodiscard]] std::string format_double(double value);

}  // namespace nax
