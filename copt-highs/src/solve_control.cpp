#include "solve_control.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "callbacks.hpp"

namespace copt_highs {
namespace {

// The values of copt_prob_s::interrupt_state.
enum InterruptState : int {
    kIdle = 0,            // no solve runs, none requested
    kWaiting,             // requested while no solve ran: the next one stops
    kSolving,             // a solve runs, not asked to stop
    kStopping,            // a solve runs and was asked to stop
    kEnded,               // a solve returned and the problem was not used since
};

bool is_interrupt_check(int type) {
    return type == kCallbackSimplexInterrupt || type == kCallbackIpmInterrupt || type == kCallbackMipInterrupt ||
           type == kCallbackQpInterrupt || type == kCallbackPdlpInterrupt;
}

// Sends every complete line of the pending text to the callback, without its line end.
void emit_lines(copt_prob_s& prob) {
    std::size_t begin = 0;
    for (std::size_t end; (end = prob.log_pending.find('\n', begin)) != std::string::npos; begin = end + 1) {
        std::string line = prob.log_pending.substr(begin, end - begin);
        prob.log_callback(line.data(), prob.log_userdata);
    }
    prob.log_pending.erase(0, begin);
}

void on_highs_callback(int type, const std::string& message, const HighsCallbackOutput* out, HighsCallbackInput* in,
                       void* user) {
    auto& prob = *static_cast<copt_prob_s*>(user);
    if (is_interrupt_check(type)) {
        if (type == kCallbackMipInterrupt && prob.search != nullptr) on_mip_event(*prob.search, type, out, in);
        // Asked from several threads at once: the MIP solver's inner LPs, sub-MIPs and workers
        // ask too (highs_interrupt_checks.patch), each with data of its own, and only the MIP's
        // own check is a MIP interrupt check. Written both ways: HiGHS keeps the answer between
        // its runs. A run whose candidate a lazy constraint cut off stops to start again.
        if (in != nullptr)
            in->user_interrupt = prob.interrupt_state.load(std::memory_order_relaxed) == kStopping ||
                                 (prob.search != nullptr && prob.search->rejected.load(std::memory_order_relaxed));
        return;
    }
    if (type == kCallbackMipSolution || type == kCallbackMipImprovingSolution || type == kCallbackMipUserSolution) {
        if (prob.search != nullptr) on_mip_event(*prob.search, type, out, in);
        return;
    }
    if (type != kCallbackLogging) return;
    // HiGHS may log from its worker threads; the lines must not interleave.
    std::lock_guard lock(prob.log_mutex);
    if (prob.log_file != nullptr) {
        // Flushed at once, as HiGHS flushes its own log file: a crash loses no line.
        std::fputs(message.c_str(), prob.log_file);
        std::fflush(prob.log_file);
    }
    if (prob.log_callback == nullptr) return;
    prob.log_pending += message;
    emit_lines(prob);
}

// HiGHS hands out its log while the callback or the file wants it. With the log mutex held.
Outcome<void> deliver_log(copt_prob_s& prob, bool wanted) {
    const HighsStatus status =
        wanted ? prob.highs.startCallback(kCallbackLogging) : prob.highs.stopCallback(kCallbackLogging);
    if (status == HighsStatus::kError) return refuse(RetCode::solver_failure, "HiGHS refused the log callback");
    return {};
}

constexpr int kInterruptChecks[] = {kCallbackSimplexInterrupt, kCallbackIpmInterrupt, kCallbackMipInterrupt,
                                    kCallbackQpInterrupt, kCallbackPdlpInterrupt};

}  // namespace

void install_highs_callback(copt_prob_s& prob) {
    prob.highs.setCallback(on_highs_callback, &prob);
    for (int type : kInterruptChecks) prob.highs.startCallback(type);
}

void request_interrupt(copt_prob_s& prob) noexcept {
    int state = prob.interrupt_state.load();
    for (;;) {
        const int next = state == kIdle ? kWaiting : state == kSolving ? kStopping : state;
        if (next == state || prob.interrupt_state.compare_exchange_weak(state, next)) return;
    }
}

void begin_solve(copt_prob_s& prob) noexcept {
    int state = prob.interrupt_state.load();
    while (!prob.interrupt_state.compare_exchange_weak(state, state == kWaiting ? kStopping : kSolving)) {
    }
}

void end_solve(copt_prob_s& prob) noexcept { prob.interrupt_state.store(kEnded); }

bool stop_requested(const copt_prob_s& prob) noexcept {
    return prob.interrupt_state.load(std::memory_order_relaxed) == kStopping;
}

void settle_interrupt(copt_prob_s& prob) noexcept {
    int ended = kEnded;
    prob.interrupt_state.compare_exchange_strong(ended, kIdle);
}

Outcome<void> set_log_callback(copt_prob_s& prob, COPT_LogCallback* callback, void* userdata) {
    std::lock_guard lock(prob.log_mutex);
    if (auto delivered = deliver_log(prob, callback != nullptr || prob.log_file != nullptr); !delivered)
        return delivered;
    prob.log_callback = callback;
    prob.log_userdata = userdata;
    prob.log_pending.clear();
    return {};
}

Outcome<void> set_log_file(copt_prob_s& prob, const char* path) {
    std::FILE* opened = nullptr;
    if (path != nullptr) {
        opened = std::fopen(path, "ae");  // appended to, never inherited by a child
        if (opened == nullptr) {
            const int reason = errno;
            auto failure = refuse(RetCode::cannot_open, std::string("cannot open log file ") + path + ": " +
                                                            std::generic_category().message(reason));
            errno = reason;  // the caller may read the system's reason from it
            return failure;
        }
    }
    std::lock_guard lock(prob.log_mutex);
    if (auto delivered = deliver_log(prob, prob.log_callback != nullptr || opened != nullptr); !delivered) {
        if (opened != nullptr) std::fclose(opened);
        return delivered;
    }
    std::FILE* old = std::exchange(prob.log_file, opened);
    if (old != nullptr) std::fclose(old);
    return {};
}

void close_log_file(copt_prob_s& prob) noexcept {
    std::lock_guard lock(prob.log_mutex);
    if (prob.log_file != nullptr) std::fclose(std::exchange(prob.log_file, nullptr));
}

void flush_log(copt_prob_s& prob) {
    std::lock_guard lock(prob.log_mutex);
    if (prob.log_callback == nullptr || prob.log_pending.empty()) return;
    prob.log_pending += '\n';
    emit_lines(prob);
}

}  // namespace copt_highs
