// The helpers every adapter operation uses to talk to COPT: the error of a
// return code, the one-call layer built on it, and the narrowing of counts.
//
//   if (auto done = copt_call(api, "COPT_Solve", api.COPT_Solve, prob); !done)
//       return std::unexpected(std::move(done.error()));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nax/copt/api.hpp"
#include "nax/core/errors.hpp"
#include "nax/core/op_error.hpp"

namespace nax::copt {

inline constexpr const char* kBackend = "COPT";

// A non-zero COPT return code as an error: "COPT error in {context}: code {code}",
// with ": {message}" when COPT_GetRetcodeMsg supplies a non-blank text.
[[nodiscard]] NaxError native_error(const CoptApi& api, int code, const char* context);

// A context qualified by a name known only at run time, "{entry_point}({name})".
// Its error owns its text (Other), which displays as native_error's does.
struct NamedContext {
    const char* entry_point;
    std::string_view name;
};
[[nodiscard]] NaxError native_error(const CoptApi& api, int code, const NamedContext& context);

// One COPT call: its code, turned into native_error's error when non-zero.
template <class Context, class Entry, class... Args>
[[nodiscard]] Status copt_call(const CoptApi& api, const Context& context, Entry* entry, Args... args) {
    if (const int code = entry(args...); code != 0) [[unlikely]]
        return std::unexpected(native_error(api, code, context));
    return {};
}

// Other "COPT library {path} does not provide {name}", for an optional entry
// point the library left out; optional_entry gives the entry point or that error.
[[nodiscard]] NaxError missing_entry_point(const CoptApi& api, const char* name);
template <class Entry>
[[nodiscard]] Result<Entry*> optional_entry(const CoptApi& api, Entry* CoptApi::*entry, const char* name) {
    if (Entry* found = api.*entry) return found;
    return std::unexpected(missing_entry_point(api, name));
}

// One call of an entry point that opens the file `path` (null: none), such as
// COPT_SetLogFile or COPT_ReadMps. A failure that left errno set is CannotOpen
// with it and the file (a library tells the system's reason that way), any
// other failure Refused with native_error's text.
[[nodiscard]] OpStatus file_call(const CoptApi& api, const char* name, int (*entry)(copt_prob*, const char*),
                                 copt_prob* prob, const std::string* path);

// Narrows a count to COPT's int: InvalidInput "{label} exceeds COPT's c_int range".
[[nodiscard]] Result<int> checked_c_int(std::uint64_t value, const char* label);

}  // namespace nax::copt
