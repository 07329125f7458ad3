// A file that is written whole or not at all.
//
// The bytes go to a new file beside the target (created with O_EXCL, with the
// mode a new file gets under the umask, or the mode of the file it replaces);
// every write is checked, and only once the data is synced and the file closed
// is it renamed over the target. Until then the old file is untouched, and a
// failure removes the new one. Symbolic links are followed (to a file that
// may not exist yet), so that the file named is replaced and the links kept; a target that is neither a regular
// file nor a directory (a device, a FIFO) is written in place, with every
// write checked.
//
// A write that would pass the process's file size limit (RLIMIT_FSIZE) fails
// with EFBIG before it is made, so the kernel never raises SIGXFSZ, whose
// default action ends the process.
//
//     auto file = WholeFile::open(path);
//     if (!file) return std::unexpected(file.error());
//     if (auto done = file->write(bytes); !done) return done;   // old file intact
//     return file->commit();
#pragma once

#include <span>
#include <string>

#include "return_codes.hpp"

namespace copt_highs {

class WholeFile {
public:
    // Opens the new file for `path`; a failure is RetCode::file_error
    // "cannot write {path}: {the system's reason}", nothing created.
    [[nodiscard]] static Outcome<WholeFile> open(const std::string& path);

    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&&) = delete;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    // Without a successful commit: the new file is closed and removed.
    ~WholeFile();

    // Appends all of `bytes`.
    [[nodiscard]] Outcome<void> write(std::span<const char> bytes);
    // Syncs and closes the new file and renames it over the target.
    [[nodiscard]] Outcome<void> commit();
    // The failure "cannot write {path}: {reason}" for the system error `error`.
    [[nodiscard]] Failure failure(int error) const;

private:
    WholeFile(std::string shown, std::string target, std::string temporary, int fd) noexcept;

    std::string shown_;      // the path as given, for messages
    std::string target_;     // the file replaced (a link followed)
    std::string temporary_;  // the new file; empty when writing in place
    int fd_ = -1;
    unsigned long long written_ = 0;
    unsigned long long size_limit_;  // RLIMIT_FSIZE for the new file; ~0 when there is none
};

}  // namespace copt_highs
