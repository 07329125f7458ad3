// The two helpers every adapter operation uses to talk to COPT.
#pragma once

#include <cstdint>

#include "nax/copt/api.hpp"
#include "nax/core/errors.hpp"

namespace nax::copt {

inline constexpr const char* kBackend = "COPT";

// A non-zero COPT return code as an error: "COPT error in {context}: code {code}",
// with ": {message}" when COPT_GetRetcodeMsg supplies a non-blank text.
[[nodiscard]] NaxError native_error(const CoptApi& api, int code, const char* context);

// Narrows a count to COPT's int: InvalidInput "{label} exceeds COPT's c_int range".
[[nodiscard]] Result<int> checked_c_int(std::uint64_t value, const char* label);

}  // namespace nax::copt
