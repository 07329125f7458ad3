// Keys and values of optimizer settings.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nax {

struct SilentAttr {};
struct TimeLimitAttr {};
// Any other setting, passed to the solver under its own name.
struct RawAttr {
    std::string name;
};

using OptimizerAttr = std::variant<SilentAttr, TimeLimitAttr, RawAttr>;

// The alternatives Bool, Int and Float, told apart by their C++ type.
using AttrValue = std::variant<bool, std::int64_t, double>;

}  // namespace nax
