// How the module runs a solve: with the interpreter released, Ctrl-C forwarded
// to COPT_Interrupt, the solver's log written to Python's sys.stdout, and the
// interpreter's exit kept safe while a daemon thread is inside a solve.
//
//   optimizer.route_log(log_line_to_python, &sink);   // a LogSink that stays put for the problem's life
//   SigintForwarder forwarder;
//   if (forwarder.install() < 0) return nullptr;      // with the interpreter lock
//   ... COPT_Solve through a runner whose run() does:
//       forwarder.aim(api, prob);
//       code = solve_released(api, prob, &sink);       // without the lock
//       forwarder.disarm();
//   ... the outcome cached ...
//   if (forwarder.deliver() < 0) return nullptr;       // SIGINT's disposition back; KeyboardInterrupt, say
//
// Deciding and setting up run no Python code: a Ctrl-C that Python's handler
// turned into a KeyboardInterrupt could otherwise be raised there and lost,
// and a daemon thread could be ended there while the interpreter exits.
#pragma once

#include "nax/copt/api.hpp"
#include "py.hpp"

namespace quorlix {

// Where a problem's log lines go: `callback(line)` when it is set (a strong
// reference, owned by whoever holds the sink), else sys.stdout. Zeroed memory
// is a sink without a callback.
struct LogSink {
    PyObject* callback;
};

// Called from the module's exec step: registers the exit hook that makes exit
// safe with solves running in daemon threads, and, in the main interpreter,
// notes once what each solve needs to decide on forwarding (the main thread,
// the signal module's own getsignal). -1 with the error set on failure.
[[nodiscard]] int init_solve_control() noexcept;

// COPT_Solve with the interpreter lock released. A daemon thread whose solve
// ends after the exit hook ran never takes the lock again (the interpreter
// would end the thread by unwinding it through our frames). `log_key` is the
// userdata the problem's log callback was given: it ties its lines to this solve.
[[nodiscard]] int solve_released(const nax::copt::CoptApi& api, copt_prob* prob, const void* log_key) noexcept;

// The same from a thread of the module's own that does not hold the lock: the
// exit hook interrupts the solve like any other.
[[nodiscard]] int solve_unlocked(const nax::copt::CoptApi& api, copt_prob* prob, const void* log_key) noexcept;

// Before a thread of the module's own takes the interpreter lock: false once
// the exit hook has run, and then it must not. After true, leave_python_from_worker
// once the lock is released again (the exit hook waits for it).
[[nodiscard]] bool enter_python_from_worker() noexcept;
void leave_python_from_worker() noexcept;

// Runs body(data) with the interpreter lock taken for it, from whichever
// thread COPT calls back on during a solve, the error pending before kept aside.
// In the main thread a Ctrl-C seen by the forwarder reaches the body's Python
// code as a KeyboardInterrupt. False, and nothing run, once the exit hook has
// run, or when `log_key` (if not null) names a solve whose log was stopped.
[[nodiscard]] bool run_python_in_solve(const void* log_key, void (*body)(void*), void* data) noexcept;

// COPT's log callback, `log_key` its userdata, a LogSink: each line to the
// sink's callback without a line end, or without one to sys.stdout with a line
// end, taking the interpreter lock for it. An Exception from the call is
// dropped; a KeyboardInterrupt or another BaseException stops the solve
// (COPT_Interrupt), leaves the rest of its log unwritten, and is re-armed as a
// pending SIGINT.
void log_line_to_python(char* message, void* log_key) noexcept;

// For one optimize(), SIGINT runs a C handler that only records it and posts a
// semaphore; one long-lived waiting thread then calls COPT_Interrupt once on
// the problem aimed at. The previous disposition is kept process-wide, so that
// a child made by fork() during a solve gets it back. Installed only in the main thread of the main
// interpreter while Python's SIGINT handler is a Python callable (and not
// inside another forwarder); otherwise install, aim, disarm and restore do nothing.
class SigintForwarder {
public:
    SigintForwarder() = default;
    SigintForwarder(const SigintForwarder&) = delete;
    SigintForwarder& operator=(const SigintForwarder&) = delete;
    ~SigintForwarder() { restore(); }

    // With the interpreter lock. Once installed, signals that reached Python
    // before are handled (the forwarder sees only later ones): -1 with their
    // handler's exception set and the forwarder removed again, 0 otherwise.
    [[nodiscard]] int install() noexcept;
    // Around COPT_Solve: from aim() until disarm() returns, COPT_Interrupt may
    // be called on `prob` (at once when a SIGINT came after install()).
    void aim(const nax::copt::CoptApi& api, copt_prob* prob) noexcept;
    void disarm() noexcept;
    // Puts the previous SIGINT disposition back, unless Python code run
    // meanwhile replaced ours; idempotent. deliver() and keep_pending() do it first.
    void restore() noexcept;

    // After the outcome is cached: a SIGINT caught goes to Python's handler as
    // if it had arrived now, and the pending signal handlers run (in the main
    // thread; elsewhere nothing runs). -1 with the handler's exception set
    // (KeyboardInterrupt for the default handler), 0 otherwise.
    [[nodiscard]] int deliver() noexcept;
    // When the solve failed with its error set: a SIGINT caught is left
    // pending, for the interpreter's next check.
    void keep_pending() noexcept;

private:
    bool installed_ = false;
    bool caught_ = false;             // a SIGINT arrived while installed
    bool handed_to_python_ = false;   // Python's own flag was set for it already
};

}  // namespace quorlix
