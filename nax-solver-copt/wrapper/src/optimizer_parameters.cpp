#include <climits>
#include <cmath>
#include <string>

#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"
#include "nax/core/format.hpp"

namespace nax::copt {
namespace {

Status checked_call(const CoptApi& api, int code, const char* context) {
    if (code != 0) return std::unexpected(native_error(api, code, context));
    return {};
}

}  // namespace

Status CoptOptimizer::set_optimizer_attr(OptimizerAttr attr, AttrValue value) {
    const CoptApi& api = *api_;
    if (std::holds_alternative<SilentAttr>(attr)) {
        const bool* silent = std::get_if<bool>(&value);
        if (silent == nullptr) return invalid_input("Silent requires a boolean value");
        return checked_call(api, api.COPT_SetIntParam(prob_, "Logging", *silent ? 0 : 1), "COPT_SetIntParam(Logging)");
    }
    if (std::holds_alternative<TimeLimitAttr>(attr)) {
        const double* seconds = std::get_if<double>(&value);
        if (seconds == nullptr) return invalid_input("TimeLimit requires a floating-point value");
        if (!std::isfinite(*seconds) || *seconds < 0.0) return invalid_input("TimeLimit must be finite and nonnegative");
        return checked_call(api, api.COPT_SetDblParam(prob_, "TimeLimit", *seconds), "COPT_SetDblParam(TimeLimit)");
    }

    const std::string& name = std::get<RawAttr>(attr).name;
    if (name.find('\0') != std::string::npos)
        return invalid_input("raw COPT parameter name contains an embedded NUL byte");
    if (const bool* flag = std::get_if<bool>(&value))
        return checked_call(api, api.COPT_SetIntParam(prob_, name.c_str(), *flag ? 1 : 0), "COPT_SetIntParam(Raw)");
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
        if (*integer < INT_MIN || *integer > INT_MAX)
            return invalid_input("raw COPT integer parameter exceeds c_int range");
        return checked_call(api, api.COPT_SetIntParam(prob_, name.c_str(), static_cast<int>(*integer)),
                            "COPT_SetIntParam(Raw)");
    }
    const double real = std::get<double>(value);
    if (!std::isfinite(real))
        return invalid_input("raw COPT floating-point parameter must be finite, got " + format_double(real));
    return checked_call(api, api.COPT_SetDblParam(prob_, name.c_str(), real), "COPT_SetDblParam(Raw)");
}

}  // namespace nax::copt
