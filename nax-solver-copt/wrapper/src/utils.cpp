#include "nax/copt/utils.hpp"

#include <climits>
#include <cstring>
#include <string>

#include "nax/copt/text.hpp"

namespace nax::copt {

NaxError native_error(const CoptApi& api, int code, const char* context) {
    constexpr int kBufferSize = 1000;
    char buffer[kBufferSize] = {};
    if (api.COPT_GetRetcodeMsg(code, buffer, kBufferSize) != 0) return NativeCode{kBackend, context, code};
    const std::string text = lossy_utf8(std::string_view(buffer, strnlen(buffer, kBufferSize)));
    const std::string_view message = trim_unicode_space(text);
    if (message.empty()) return NativeCode{kBackend, context, code};
    std::string sentence = "COPT error in ";
    sentence += context;
    sentence += ": code ";
    sentence += std::to_string(code);
    sentence += ": ";
    sentence += message;
    return Other{std::move(sentence)};
}

Result<int> checked_c_int(std::uint64_t value, const char* label) {
    if (value > static_cast<std::uint64_t>(INT_MAX))
        return invalid_input(std::string(label) + " exceeds COPT's c_int range");
    return static_cast<int>(value);
}

}  // namespace nax::copt
