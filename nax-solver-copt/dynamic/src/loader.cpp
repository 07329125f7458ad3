#include "nax/copt/loader.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "nax/text/utf8.hpp"

namespace nax::copt {
namespace {

// The path's last normal component, as a path library names it: trailing
// separators and "." components do not count; the empty path, a root, "." and
// a path ending in ".." have none.
std::optional<std::string_view> last_component(std::string_view path) {
    for (;;) {
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        if (path == ".") return std::nullopt;
        if (path.size() >= 2 && path.ends_with("/.")) {
            path.remove_suffix(2);
            continue;
        }
        break;
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "..") return std::nullopt;
    return last;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The last component is the library's file name in any letter case. The name
// is ASCII, so a match is valid UTF-8 of the same byte length.
bool names_library_file(const std::filesystem::path& path) {
    const auto last = last_component(path.native());
    return last && ascii_iequal(*last, kLibraryFileName);
}

// A path with a zero byte names no file: the system would read it only up to
// that byte, and so look at (and later open) another file than the one named.
bool names_regular_file(const std::filesystem::path& path) {
    if (path.native().find('\0') != std::string::npos) return false;
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string CoptLibraryNotFound::display() const {
    std::string text = "COPT native library was not found";
    if (!candidates.empty()) {
        text += "; checked";
        for (const auto& candidate : candidates) {
            text += ' ';
            text += path_text(candidate);
        }
    }
    return text;
}

std::filesystem::path library_candidate(const std::filesystem::path& path) {
    if (names_library_file(path)) return path;
    return path / "lib" / kLibraryFileName;
}

std::expected<LibraryFile, CoptLibraryNotFound> resolve_library(
    const std::optional<std::filesystem::path>& explicit_path) {
    std::vector<std::filesystem::path> candidates;
    if (explicit_path) {
        candidates.push_back(library_candidate(*explicit_path));
    } else {
        if (const char* home = std::getenv(kHomeVariable)) candidates.push_back(library_candidate(home));
        candidates.push_back(library_candidate(kDefaultHome));
    }
    for (const auto& candidate : candidates) {
        if (!names_library_file(candidate)) continue;
        // Without a working directory a relative candidate names no file.
        std::error_code no_working_directory;
        std::filesystem::path absolute = std::filesystem::absolute(candidate, no_working_directory);
        if (!no_working_directory && names_regular_file(absolute))
            return LibraryFile{candidate, std::move(absolute)};
    }
    return std::unexpected(CoptLibraryNotFound{std::move(candidates)});
}

}  // namespace nax::copt
