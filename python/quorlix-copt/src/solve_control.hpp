// How the module runs a solve: with the interpreter released, Ctrl-C forwarded
// to COPT_Interrupt, the solver's log written to Python's sys.stdout, and the
// interpreter's exit kept safe while a daemon thread is inside a solve.
//
//   SigintForwarder forwarder(api, prob);        // before, with the interpreter lock
//   const int code = solve_released(api, prob);  // COPT_Solve without it
//   forwarder.restore();                         // the previous SIGINT disposition
//   ... cache the outcome ...
//   if (forwarder.signalled() && deliver_sigint() < 0) return nullptr;
#pragma once

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "nax/copt/api.hpp"
#include "py.hpp"

namespace quorlix {

// Registers with atexit the hook that makes exit safe with solves running in
// daemon threads: it interrupts them, and no thread of ours takes the
// interpreter lock once it has run. Called from the module's exec step.
[[nodiscard]] int register_exit_hook() noexcept;

// COPT_Solve with the interpreter lock released. A daemon thread whose solve
// ends after the exit hook ran never takes the lock again (the interpreter
// would end the thread by unwinding it through our frames).
[[nodiscard]] int solve_released(const nax::copt::CoptApi& api, copt_prob* prob) noexcept;

// COPT's log callback: each line to sys.stdout with a line end, taking the
// interpreter lock for it. An Exception from the write is dropped; a
// KeyboardInterrupt or another BaseException is re-armed as a pending SIGINT.
void log_line_to_python(char* message, void* userdata) noexcept;

// For one solve, SIGINT runs a C handler that only posts a semaphore; a waiting
// thread then calls COPT_Interrupt once. Installed only when the library has
// COPT_Interrupt, the call runs in the main thread of the main interpreter and
// Python's SIGINT handler is a Python callable; otherwise it does nothing.
class SigintForwarder {
public:
    SigintForwarder(const nax::copt::CoptApi& api, copt_prob* prob) noexcept;
    SigintForwarder(const SigintForwarder&) = delete;
    SigintForwarder& operator=(const SigintForwarder&) = delete;
    ~SigintForwarder() { restore(); }

    // Puts the previous SIGINT disposition back and ends the waiting thread; idempotent.
    void restore() noexcept;
    // Whether a SIGINT arrived while the forwarder was installed.
    [[nodiscard]] bool signalled() const noexcept;

private:
    bool installed_ = false;  // now
    bool forwarding_ = false;  // at some time during this solve
    struct sigaction previous_ {};
    std::thread waiter_;
};

// Hands a SIGINT caught during a solve to Python's own handler, as if it had
// arrived now: -1 with the handler's exception set (KeyboardInterrupt for the
// default handler), 0 when the handler returned.
[[nodiscard]] int deliver_sigint() noexcept;

}  // namespace quorlix
