/*
 * Turns COPT return codes into NaxError values and guards calls that take a file path or a C int.
 * Both native_error overloads ask COPT for its message text; file_call builds on the first and
 * adds the system's own reason when errno holds one.
 */
#include "nax/copt/utils.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "nax/copt/loader.hpp"
#include "nax/text/utf8.hpp"

namespace nax::copt {
namespace {

// COPT's message for the code, trimmed; absent when COPT gives none or only white space.
std::optional<std::string> retcode_message(const CoptApi& api, int code) {
    constexpr int kBufferSize = 1000;
    char buffer[kBufferSize] = {};
    if (api.COPT_GetRetcodeMsg(code, buffer, kBufferSize) != 0) return std::nullopt;
    // strnlen keeps the scan inside the buffer even without a terminator. The bytes are made valid
    // UTF-8 first because trim_unicode_space requires it.
    const std::string text = lossy_utf8(std::string_view(buffer, strnlen(buffer, kBufferSize)));
    const std::string_view message = trim_unicode_space(text);
    if (message.empty()) return std::nullopt;
    // Copied, since `message` only views the local `text`.
    return std::string(message);
}

// "COPT error in {context}: code {code}" and, when there is one, ": {message}".
std::string error_sentence(std::string_view context, int code, const std::optional<std::string>& message) {
    std::string sentence = "COPT error in ";
    sentence += context;
    sentence += ": code ";
    sentence += std::to_string(code);
    if (message) {
        sentence += ": ";
        sentence += *message;
    }
    return sentence;
}

}  // namespace

NaxError native_error(const CoptApi& api, int code, const char* context) {
    std::optional<std::string> message = retcode_message(api, code);
    // Without a message the bare code and context are kept as data instead of a sentence.
    if (!message) return NativeCode{kBackend, context, code};
    return Other{error_sentence(context, code, message)};
}

// Entry point "f" and name "a" give the context "f(a)". The result is a sentence even when COPT
// has no message.
NaxError native_error(const CoptApi& api, int code, const NamedContext& context) {
    std::string qualified = context.entry_point;
    qualified += '(';
    qualified += context.name;
    qualified += ')';
    return Other{error_sentence(qualified, code, retcode_message(api, code))};
}

NaxError missing_entry_point(const CoptApi& api, const char* name) {
    return Other{"COPT library " + path_text(api.path()) + " does not provide " + name};
}

OpStatus file_call(const CoptApi& api, const char* name, int (*entry)(copt_prob*, const char*), copt_prob* prob,
                   const std::string* path) {
    errno = 0;  // a reason left after a failure is the library's
    const int code = entry(prob, path ? path->c_str() : nullptr);
    // Saved at once, because fetching the message calls the library again and may change errno.
    const int reason = errno;
    if (code == 0) return {};
    NaxError error = native_error(api, code, name);
    // errno counts only after a nonzero code; without it or without a path, the plain COPT error
    // is returned.
    if (reason == 0 || !path) return std::unexpected(std::move(error));
    OpError failure{ErrorKind::CannotOpen, display(error)};
    failure.system_error = reason;
    failure.file = *path;
    return std::unexpected(std::move(failure));
}

Result<int> checked_c_int(std::uint64_t value, const char* label) {
    // Compared before narrowing: 2147483647 passes and 2147483648 is refused.
    if (value > static_cast<std::uint64_t>(INT_MAX))
        return invalid_input(std::string(label) + " exceeds COPT's c_int range");
    return static_cast<int>(value);
}

}  // namespace nax::copt
