#include "nax/text/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nax {

void append_double(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    if (value == 0.0) {
        out += std::signbit(value) ? "-0" : "0";
        return;
    }
    // Shortest round-trip digits come as d.dddde±x; lay them out positionally.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;  // 40 bytes always hold a double in scientific form
    *end = '\0';  // to_chars writes no terminator, and atoi below reads up to one
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    const char* e = p;
    for (; e < end && *e != 'e'; ++e)
        if (*e != '.') digits += *e;
    const int exponent = std::atoi(e + 1);
    const int ndigits = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= ndigits) {
        out += digits;
        out.append(static_cast<std::size_t>(point - ndigits), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
}

std::string format_double(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

}  // namespace nax
