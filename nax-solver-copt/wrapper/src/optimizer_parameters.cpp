/*
 * Checks an attribute's value and passes it to COPT's integer or floating-point parameter setter.
 * Silent and TimeLimit each accept one value type, while for a raw name the type held by the value
 * picks the setter. Rejected values return an error before COPT is called. A successful raw write
 * to LogToConsole also sets a flag that route_log reads, so it must come before the log is routed
 * to have an effect there.
 */
#include <climits>
#include <cmath>
#include <string>

#include "nax/copt/optimizer.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {

Status CoptOptimizer::set_optimizer_attr(OptimizerAttr attr, AttrValue value) {
    if (std::holds_alternative<SilentAttr>(attr)) {
        const bool* silent = std::get_if<bool>(&value);
        if (silent == nullptr) return invalid_input("Silent requires a boolean value");
        // The sense is inverted: silent true writes Logging 0, false writes 1.
        return call("COPT_SetIntParam(Logging)", &CoptApi::COPT_SetIntParam, "Logging", *silent ? 0 : 1);
    }
    if (std::holds_alternative<TimeLimitAttr>(attr)) {
        const double* seconds = std::get_if<double>(&value);
        if (seconds == nullptr) return invalid_input("TimeLimit requires a floating-point value");
        // isfinite rejects NaN as well, which the comparison with zero alone would let through.
        if (!std::isfinite(*seconds) || *seconds < 0.0) return invalid_input("TimeLimit must be finite and nonnegative");
        return call("COPT_SetDblParam(TimeLimit)", &CoptApi::COPT_SetDblParam, "TimeLimit", *seconds);
    }

    const std::string& name = std::get<RawAttr>(attr).name;
    if (name.find('\0') != std::string::npos)
        return invalid_input("raw COPT parameter name contains an embedded NUL byte");
    // A whole number held as a double, such as 5.0, still goes to the floating-point setter; only
    // the held type counts.
    if (const double* real = std::get_if<double>(&value)) {
        if (!std::isfinite(*real))
            return invalid_input("raw COPT floating-point parameter must be finite, got " + format_double(*real));
        return call("COPT_SetDblParam(Raw)", &CoptApi::COPT_SetDblParam, name.c_str(), *real);
    }
    int setting = 0;
    if (const bool* flag = std::get_if<bool>(&value)) {
        setting = *flag ? 1 : 0;
    } else {
        const std::int64_t integer = std::get<std::int64_t>(value);
        // Checked in 64 bits before the cast, since 2147483648 would not survive narrowing to a
        // 32-bit int.
        if (integer < INT_MIN || integer > INT_MAX) return invalid_input("raw COPT integer parameter exceeds c_int range");
        setting = static_cast<int>(integer);
    }
    auto done = call("COPT_SetIntParam(Raw)", &CoptApi::COPT_SetIntParam, name.c_str(), setting);
    // The caller's own choice of console log: the log is not routed away from it.
    if (done && name == "LogToConsole") log_to_console_set_ = true;
    return done;
}

}  // namespace nax::copt
