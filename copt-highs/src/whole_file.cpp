#include "whole_file.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

namespace copt_highs {
namespace {

constexpr unsigned long long kNoLimit = ~0ULL;

Failure system_failure(const std::string& shown, int error) {
    return Failure{RetCode::file_error, "cannot write " + shown + ": " + std::generic_category().message(error)};
}

// The file a path names, with symbolic links followed, also to a file that does not exist yet.
Outcome<std::string> followed(const std::string& shown) {
    std::string path = shown;
    constexpr int kMostLinks = 40;  // Linux's own limit on links in one lookup
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
        char text[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
        if (length < 0) return std::unexpected(system_failure(shown, errno));
        if (static_cast<std::size_t>(length) == sizeof text)
            return std::unexpected(system_failure(shown, ENAMETOOLONG));
        const std::string_view link(text, static_cast<std::size_t>(length));
        // A relative link is relative to the directory that holds it.
        const auto slash = path.rfind('/');
        if (link.starts_with('/') || slash == std::string::npos)
            path = link;
        else
            path = path.substr(0, slash + 1).append(link);
    }
    return std::unexpected(system_failure(shown, ELOOP));
}

// A name no one can guess, so that no one can make its creation fail on purpose.
std::string random_tag() {
    std::random_device device;
    const unsigned long long value = (static_cast<unsigned long long>(device()) << 32) | device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

// ".{name}.{tag}.tmp" beside `target`; the name shortened so that the whole stays within NAME_MAX.
std::string temporary_beside(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t kKeptNameLength = 200;
    return target.substr(0, base) + "." + target.substr(base, kKeptNameLength) + "." + random_tag() + ".tmp";
}

unsigned long long file_size_limit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoLimit;
    return limit.rlim_cur;
}

}  // namespace

WholeFile::WholeFile(std::string shown, std::string target, std::string temporary, int fd) noexcept
    : shown_(std::move(shown)),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      fd_(fd),
      size_limit_(temporary_.empty() ? kNoLimit : file_size_limit()) {}

WholeFile::WholeFile(WholeFile&& other) noexcept
    : shown_(std::move(other.shown_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      written_(other.written_),
      size_limit_(other.size_limit_) {}

WholeFile::~WholeFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

Outcome<WholeFile> WholeFile::open(const std::string& path) {
    auto target = followed(path);
    if (!target) return std::unexpected(std::move(target.error()));
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return std::unexpected(system_failure(path, errno));
    if (exists && S_ISDIR(existing.st_mode)) return std::unexpected(system_failure(path, EISDIR));
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or FIFO is written in place: renaming over it would replace the node itself.
        const int fd = ::open(target->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return std::unexpected(system_failure(path, errno));
        return WholeFile(path, std::move(*target), {}, fd);
    }
    // A file we may not write stays as it is, though the directory would let us replace it.
    if (exists && ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
        return std::unexpected(system_failure(path, errno));
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string temporary = temporary_beside(*target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::unexpected(system_failure(path, errno));
        WholeFile file(path, std::move(*target), std::move(temporary), fd);
        // The replacement keeps the permissions of the file it replaces (a private file stays private).
        if (exists && ::fchmod(fd, existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
            return std::unexpected(file.failure(errno));
        return file;
    }
    return std::unexpected(system_failure(path, EEXIST));
}

Failure WholeFile::failure(int error) const { return system_failure(shown_, error); }

Outcome<void> WholeFile::write(std::span<const char> bytes) {
    if (bytes.size() > size_limit_ - written_) return std::unexpected(failure(EFBIG));
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::unexpected(failure(errno));
        written_ += static_cast<unsigned long long>(count);
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return {};
}

Outcome<void> WholeFile::commit() {
    if (!temporary_.empty() && ::fsync(fd_) != 0) return std::unexpected(failure(errno));
    // close reports what the file system could not store (NFS, quotas); the descriptor is gone either way.
    if (::close(std::exchange(fd_, -1)) != 0) return std::unexpected(failure(errno));
    if (temporary_.empty()) return {};
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return std::unexpected(failure(errno));
    temporary_.clear();
    return {};
}

}  // namespace copt_highs
