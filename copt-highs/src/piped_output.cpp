#include "piped_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace copt_highs {
namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    void reset() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A thread that starts with every signal blocked; the caller's mask is restored at once.
std::thread thread_without_signals(std::function<void()> body) {
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    return std::thread(std::move(body));
}

// Reads the pipe until the writer has finished, handing each piece to `deliver` (else to `file`);
// after a failed write the rest is read and dropped. A failure of poll itself ends the reading early.
std::optional<Failure> read_all(WholeFile& file, const Deliver& deliver, int read_end, int finished) {
    std::optional<Failure> failed;
    std::vector<char> buffer(std::size_t{1} << 16);
    pollfd watched[2] = {{read_end, POLLIN, 0}, {finished, POLLIN, 0}};
    for (bool done = false; !done;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return file.failure(errno);
        }
        // Everything the writer wrote is in the pipe before it says it has finished.
        done = watched[1].revents != 0;
        for (;;) {
            const ssize_t count = ::read(read_end, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            if (failed) continue;
            const std::span<const char> piece(buffer.data(), static_cast<std::size_t>(count));
            if (auto written = deliver ? deliver(piece) : file.write(piece); !written)
                failed = std::move(written.error());
        }
    }
    return failed;
}

}  // namespace

Outcome<bool> pipe_into(WholeFile& file, const std::function<bool(const std::string& name)>& produce,
                        const Deliver& deliver) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(file.failure(errno));
    // Both outlive the thread: the writer opens the write end again by its number, and
    // writes to `finished` last; closed early, either number could name another file.
    const UniqueFd write_end(ends[1]);
    UniqueFd read_end(ends[0]);
    // Told when the writer has returned; the pipe's end of file is not enough, since a
    // writer that throws leaves its own descriptor of the pipe open.
    const UniqueFd finished(::eventfd(0, EFD_CLOEXEC));
    if (finished.get() < 0 || ::fcntl(read_end.get(), F_SETFL, O_NONBLOCK) != 0)
        return std::unexpected(file.failure(errno));

    const std::string name = "/proc/self/fd/" + std::to_string(write_end.get());
    bool produced = false;
    std::exception_ptr thrown;
    std::thread writer;
    try {
        writer = thread_without_signals([&] {
            try {
                produced = produce(name);
            } catch (...) {
                thrown = std::current_exception();
            }
            ::eventfd_write(finished.get(), 1);
        });
    } catch (const std::system_error& error) {
        return std::unexpected(file.failure(error.code().value()));
    }

    std::optional<Failure> failed;
    std::exception_ptr read_thrown;
    try {
        failed = read_all(file, deliver, read_end.get(), finished.get());
    } catch (...) {
        read_thrown = std::current_exception();
    }
    // Whatever stopped the reading, the writer now ends: without a reader its writes fail at
    // once (its SIGPIPE is blocked, and dropped when the thread ends).
    read_end.reset();
    writer.join();
    if (thrown) std::rethrow_exception(thrown);
    if (read_thrown) std::rethrow_exception(read_thrown);
    if (failed) return std::unexpected(std::move(*failed));
    return produced;
}

}  // namespace copt_highs
