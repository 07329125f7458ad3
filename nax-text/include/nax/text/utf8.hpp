// Text helpers for messages built from input the program does not control
// (file-system paths, COPT's own message buffer, characters from callers).
#pragma once

#include <string>
#include <string_view>

namespace nax {

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string lossy_utf8(std::string_view bytes);

// Appends one character as UTF-8; a value that is no Unicode scalar value (a
// surrogate, or beyond U+10FFFF) is written as U+FFFD, so the text stays valid.
void append_utf8(std::string& out, char32_t c);

// The text without Unicode white space (the White_Space property) at either end.
// `text` must be valid UTF-8.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace nax
