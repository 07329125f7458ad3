#include "solve_threads.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorlix {
namespace {

// A pool thread waiting for its next job.
struct Idle {
    std::condition_variable wake;
    std::function<void()> job;  // set by submit_solve_job, which then wakes the thread
};

// Never destroyed: its threads run until the process ends.
struct Pool {
    std::mutex mutex;
    // The most recently idle last: a job goes to the thread that solved last,
    // whose HiGHS worker pool (sized by the last solve's thread count) and
    // caches are the likeliest to fit, rather than to the longest idle one.
    std::vector<Idle*> idle;
    bool fork_handlers = false;
};

Pool& pool() {
    static Pool* threads = new Pool();
    return *threads;
}

void serve(std::function<void()> job) noexcept {
    Pool& threads = pool();
    Idle self;
    for (;;) {
        job();
        std::unique_lock lock(threads.mutex);
        threads.idle.push_back(&self);
        self.wake.wait(lock, [&] { return static_cast<bool>(self.job); });
        job = std::exchange(self.job, nullptr);
    }
}

// A child made by fork() has none of the pool's threads: it starts with an empty pool.
void before_fork() { pool().mutex.lock(); }
void after_fork_in_parent() { pool().mutex.unlock(); }
void after_fork_in_child() {
    Pool& threads = pool();
    threads.mutex.unlock();
    threads.idle.clear();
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
    if (threads.idle.empty()) {
        threads.idle.reserve(threads.idle.capacity() + 1);  // so that the thread can always go idle again
        std::thread(serve, std::move(job)).detach();
        return;
    }
    Idle* next = threads.idle.back();
    threads.idle.pop_back();
    next->job = std::move(job);
    next->wake.notify_one();
}

}  // namespace quorlix
