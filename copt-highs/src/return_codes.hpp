// Return codes of the runtime, and the message that explains the last failure.
//
// Every entry point returns 0 or one of the codes below. COPT_GetRetcodeMsg
// takes only a code, so the detailed text of a failure ("parameter 'TimeLimit'
// takes a double ...") is kept per thread and handed out when the code asked
// about is the code of that thread's last failure; any other code gets its
// general text.
//
//     if (count < 0) return fail(RetCode::invalid_argument, "negative count");
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace copt_highs {

enum class RetCode : int {
    ok = 0,
    out_of_memory = 1,
    null_argument = 2,
    invalid_argument = 3,
    unknown_name = 4,
    wrong_kind = 5,
    out_of_range = 6,
    not_available = 7,
    solver_failure = 8,
    internal_error = 9,
    file_error = 10,
    cannot_open = 11,  // errno is left as the system set it
    not_supported = 12,  // a model HiGHS does not solve (a non-convex QP, a MIQP, the IIS of a MIP)
};

// A refused call: its code and the text that explains it.
struct Failure {
    RetCode code;
    std::string message;
};

template <class T>
using Outcome = std::expected<T, Failure>;

[[nodiscard]] inline std::unexpected<Failure> refuse(RetCode code, std::string message) {
    return std::unexpected(Failure{code, std::move(message)});
}

// Records the message for this thread and returns the code. Never throws: the
// message is copied into a fixed per-thread buffer (cut short if needed).
int fail(RetCode code, std::string_view message) noexcept;
inline int fail(const Failure& failure) noexcept { return fail(failure.code, failure.message); }

// The general text of a code, or an empty view for a code the runtime never returns.
[[nodiscard]] std::string_view general_message(int code) noexcept;

// COPT_GetRetcodeMsg: the message for `code` into `buffer`, NUL-terminated and cut to fit.
int write_retcode_message(int code, char* buffer, int buffer_size) noexcept;

}  // namespace copt_highs
