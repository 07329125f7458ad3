#include "solve_threads.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace quorlix {
namespace {

// Never destroyed: its threads run until the process ends.
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int idle = 0;            // threads waiting for a job
    bool fork_handlers = false;
};

Pool& pool() {
    static Pool* threads = new Pool();
    return *threads;
}

void serve() noexcept {
    Pool& threads = pool();
    std::unique_lock lock(threads.mutex);
    for (;;) {
        ++threads.idle;
        threads.wake.wait(lock, [&] { return !threads.jobs.empty(); });
        --threads.idle;
        std::function<void()> job = std::move(threads.jobs.front());
        threads.jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

// A child made by fork() has none of the pool's threads: it starts with an empty pool.
void before_fork() { pool().mutex.lock(); }
void after_fork_in_parent() { pool().mutex.unlock(); }
void after_fork_in_child() {
    Pool& threads = pool();
    threads.mutex.unlock();
    threads.idle = 0;
    threads.jobs.clear();
}

}  // namespace

void submit_solve_job(std::function<void()> job) {
    Pool& threads = pool();
    std::lock_guard lock(threads.mutex);
    if (!threads.fork_handlers) {
        if (pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) != 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        threads.fork_handlers = true;
    }
    // One idle thread per queued job; otherwise a new one.
    if (threads.idle <= static_cast<int>(threads.jobs.size())) std::thread(serve).detach();
    threads.jobs.push_back(std::move(job));
    threads.wake.notify_one();
}

}  // namespace quorlix
