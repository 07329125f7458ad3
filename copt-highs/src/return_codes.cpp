/*
 * Keeps one failure text per thread: fail stores it beside its code, and write_retcode_message
 * hands it out or falls back to the general table.
 */
#include "return_codes.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace copt_highs {
namespace {

// Indexed by the RetCode value, so the entries must stay in the enum's order, from 0 to 12.
constexpr std::array<std::string_view, 13> kGeneralMessages = {
    "success",
    "out of memory",
    "a required pointer argument is null",
    "invalid argument",
    "unknown parameter or attribute name",
    "parameter or attribute used with the setter or getter of the other kind",
    "parameter value out of range",
    "the requested value is not available",
    "HiGHS failed to carry out the request",
    "internal error in the HiGHS runtime",
    "the file cannot be written",
    "the file cannot be opened",
    "the HiGHS runtime does not solve this kind of model",
};

constexpr std::size_t kMessageCapacity = 1000;

// The text carries no terminating NUL; only its first length bytes count.
struct LastFailure {
    int code = 0;
    std::size_t length = 0;
    char text[kMessageCapacity];
};

thread_local LastFailure last_failure;

}  // namespace

int fail(RetCode code, std::string_view message) noexcept {
    const std::size_t length = std::min(message.size(), kMessageCapacity);
    std::memcpy(last_failure.text, message.data(), length);
    last_failure.length = length;
    last_failure.code = static_cast<int>(code);
    return last_failure.code;
}

std::string_view general_message(int code) noexcept {
    if (code < 0 || static_cast<std::size_t>(code) >= kGeneralMessages.size()) return {};
    return kGeneralMessages[static_cast<std::size_t>(code)];
}

int write_retcode_message(int code, char* buffer, int buffer_size) noexcept {
    if (buffer == nullptr) return static_cast<int>(RetCode::null_argument);
    if (buffer_size <= 0) return static_cast<int>(RetCode::invalid_argument);
    std::string_view text = general_message(code);
    // A code outside the table, such as 13, leaves an empty string in the buffer; this return
    // bypasses fail, so the stored failure survives.
    if (text.empty()) {
        buffer[0] = '\0';
        return static_cast<int>(RetCode::invalid_argument);
    }
    // Code 0 is excluded because it matches the initial last_failure, whose empty text would
    // replace "success".
    if (code != 0 && code == last_failure.code) text = {last_failure.text, last_failure.length};
    // One byte is kept for the NUL: a size of 4 turns "success" into "suc".
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(buffer_size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

}  // namespace copt_highs
