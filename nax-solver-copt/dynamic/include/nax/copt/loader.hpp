// Finding the COPT library on disk: an explicit path, else $COPT_HOME, then the
// default directory. A path is taken as the library itself when its last
// component is the library's file name (any letter case), else as a directory
// whose "lib" subdirectory holds the library.
//
//   auto file = nax::copt::resolve_library(std::nullopt);
//   if (!file) throw_runtime_error(file.error().display());
//   auto api = nax::copt::CoptApi::New(std::move(*file));
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nax::copt {

#if defined(__APPLE__)
inline constexpr const char* kLibraryFileName = "libcopt.dylib";
#else
inline constexpr const char* kLibraryFileName = "libcopt.so";
#endif
inline constexpr const char* kDefaultHome = "/opt/copt80";
inline constexpr const char* kHomeVariable = "COPT_HOME";

// The library file a search settled on. Messages name it by `path`, the
// candidate as examined; the loader opens `absolute`, the file that candidate
// named when it was examined (a relative one taken against the working
// directory of that moment), since dlopen would search the library path for a
// bare file name and map another file than the one checked.
struct LibraryFile {
    std::filesystem::path path;
    std::filesystem::path absolute;
};

struct CoptLibraryNotFound {
    std::vector<std::filesystem::path> candidates;  // in the order examined
    [[nodiscard]] std::string display() const;
};

// Lossy UTF-8 text of a path (invalid bytes become U+FFFD), as messages show it.
[[nodiscard]] std::string path_text(const std::filesystem::path& path);

[[nodiscard]] std::filesystem::path library_candidate(const std::filesystem::path& path);

[[nodiscard]] std::expected<LibraryFile, CoptLibraryNotFound> resolve_library(
    const std::optional<std::filesystem::path>& explicit_path);

}  // namespace nax::copt
