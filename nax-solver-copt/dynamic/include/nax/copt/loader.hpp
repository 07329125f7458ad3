// Finding the COPT library on disk: an explicit path, else $COPT_HOME, then the
// default directory. A path is taken as the library itself when its last
// component is the library's file name (any letter case), else as a directory
// whose "lib" subdirectory holds the library.
//
//   auto path = nax::copt::resolve_library(std::nullopt);
//   if (!path) throw_runtime_error(path.error().display());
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

struct CoptLibraryNotFound {
    std::vector<std::filesystem::path> candidates;  // in the order examined
    [[nodiscard]] std::string display() const;
};

// Lossy UTF-8 text of a path (invalid bytes become U+FFFD), as messages show it.
[[nodiscard]] std::string path_text(const std::filesystem::path& path);

[[nodiscard]] std::filesystem::path library_candidate(const std::filesystem::path& path);

[[nodiscard]] std::expected<std::filesystem::path, CoptLibraryNotFound> resolve_library(
    const std::optional<std::filesystem::path>& explicit_path);

}  // namespace nax::copt
