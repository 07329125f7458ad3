// Text helpers for messages built from bytes the program does not control
// (file-system paths, COPT's own message buffer).
#pragma once

#include <string>
#include <string_view>

namespace nax::copt {

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string lossy_utf8(std::string_view bytes);

// The text without Unicode white space (the White_Space property) at either end.
// `text` must be valid UTF-8.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace nax::copt
