#include "solve_control.hpp"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorlix {
namespace {

// --- interpreter exit -------------------------------------------------------------------------------

struct RunningSolve {
    const nax::copt::CoptApi* api;
    copt_prob* prob;
    const void* log_key;
    bool log_stopped;  // a write raised a BaseException: the rest of this solve's log is dropped
};

// Never destroyed: daemon threads may still reach it while the process exits.
struct ExitState {
    std::mutex mutex;
    bool exiting = false;           // the exit hook has run
    unsigned long exit_thread = 0;  // the thread that ran it
    int in_python = 0;              // our threads holding the interpreter lock, or about to take it
    std::vector<RunningSolve> solving;  // solves with the lock released
};

ExitState& exit_state() {
    static ExitState* state = new ExitState();
    return *state;
}

[[noreturn]] void park_forever() {
    for (;;) pause();
}

// Counts the caller in before it takes the interpreter lock, unless the exit
// hook has run, or `log_key` names a solve whose log was stopped: then false,
// and the caller must not take the lock. Counted out by leave_python once the
// lock is released again, so that the exit hook waits for the Python code run
// meanwhile: the interpreter would end this thread inside it once exit goes on.
bool enter_python(const void* log_key = nullptr) {
    ExitState& state = exit_state();
    std::lock_guard lock(state.mutex);
    if (state.exiting) return false;
    for (const RunningSolve& solve : state.solving)
        if (log_key != nullptr && solve.log_key == log_key && solve.log_stopped) return false;
    ++state.in_python;
    return true;
}

void leave_python() {
    ExitState& state = exit_state();
    std::lock_guard lock(state.mutex);
    --state.in_python;
}

// Seconds the exit hook waits for interrupted solves to return before it lets
// the exit go on.
constexpr auto kExitWait = std::chrono::seconds(10);

PyObject* exit_hook(PyObject*, PyObject*) noexcept {
    ExitState& state = exit_state();
    bool waiting = false;
    {
        std::lock_guard lock(state.mutex);
        state.exiting = true;
        state.exit_thread = PyThread_get_thread_ident();
        for (const RunningSolve& solve : state.solving) {
            if (solve.api->COPT_Interrupt == nullptr) continue;
            solve.api->COPT_Interrupt(solve.prob);
            waiting = true;
        }
    }
    // With the lock released, threads already counted in take it, finish and
    // count out; interrupted solves return and park.
    const auto deadline = std::chrono::steady_clock::now() + kExitWait;
    for (;;) {
        {
            std::lock_guard lock(state.mutex);
            if (state.in_python == 0 && (!waiting || state.solving.empty())) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        Py_BEGIN_ALLOW_THREADS
        usleep(1000);
        Py_END_ALLOW_THREADS
    }
    Py_RETURN_NONE;
}

PyMethodDef kExitHookDef = {"_stop_solves_at_exit", exit_hook, METH_NOARGS,
                            "Interrupts the solves of daemon threads when the interpreter exits."};

int register_exit_hook() {
    Ref hook(PyCFunction_NewEx(&kExitHookDef, nullptr, nullptr));
    if (!hook) return -1;
    Ref atexit(PyImport_ImportModule("atexit"));
    if (!atexit) return -1;
    Ref done(PyObject_CallMethod(atexit.get(), "register", "O", hook.get()));
    return done ? 0 : -1;
}

// --- SIGINT -------------------------------------------------------------------------------------------

// What the handler touches: lock-free atomics, a semaphore and
// PyErr_SetInterruptEx, all async-signal-safe.
enum SigintState : int { kClosed, kArmed, kSeen };
std::atomic<int> sigint_state{kClosed};      // kArmed from install() until restore(); kSeen once a SIGINT came
std::atomic<int> main_thread_writes{0};       // log writes under way in the main thread
std::atomic<bool> handed_to_python{false};    // Python's own SIGINT flag was set for the SIGINT seen
sem_t sigint_posted;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Noted once in the main interpreter; read by the main thread with the interpreter lock.
struct Forwarding {
    unsigned long main_thread = 0;
    PyObject* getsignal = nullptr;      // the signal module's own C function: it runs no Python code
    PyObject* sigint_args = nullptr;    // its arguments: (SIGINT,)
    bool waiter_running = false;
    bool forwarder_active = false;      // one forwarder at a time: the main thread's
    struct sigaction previous {};       // SIGINT's disposition before the active forwarder
};
Forwarding forwarding;

// The problem the waiting thread may interrupt; never destroyed, since that
// thread runs until the process ends. Its mutex may be taken with the exit
// state's held, never the other way round.
struct Target {
    std::mutex mutex;
    COPT_Interrupt_fn* interrupt = nullptr;
    copt_prob* prob = nullptr;
    bool interrupted = false;
};
Target& target() {
    static Target* aimed = new Target();
    return *aimed;
}

// A write of the log tied to `log_key` raised a KeyboardInterrupt (or another
// BaseException): its solve stops, and the rest of its log is not written.
// COPT_Interrupt is called once, also when the forwarder aims at the same solve.
void stop_logged_solve(const void* log_key) {
    ExitState& state = exit_state();
    std::lock_guard lock(state.mutex);
    for (RunningSolve& solve : state.solving) {
        if (log_key == nullptr || solve.log_key != log_key || solve.log_stopped) continue;
        solve.log_stopped = true;
        if (solve.api->COPT_Interrupt == nullptr) continue;
        Target& aimed = target();
        std::lock_guard aimed_lock(aimed.mutex);
        if (aimed.prob != solve.prob) {
            solve.api->COPT_Interrupt(solve.prob);
        } else if (!aimed.interrupted) {
            aimed.interrupted = true;
            aimed.interrupt(aimed.prob);
        }
    }
}

// Sets Python's SIGINT flag for the SIGINT seen, once: a log write under way
// (blocked, sleeping, in Python code) then raises KeyboardInterrupt at its
// next check, and that stops the solve.
void hand_to_python() {
    if (!handed_to_python.exchange(true)) PyErr_SetInterruptEx(SIGINT);
}

void on_sigint(int) {
    const int saved = errno;
    int expected = kArmed;
    if (sigint_state.compare_exchange_strong(expected, kSeen)) {
        if (main_thread_writes.load() > 0) hand_to_python();
        sem_post(&sigint_posted);
    } else if (expected == kClosed) {
        // Delivered as the forwarder was being removed: what Python's own handler would do.
        PyErr_SetInterruptEx(SIGINT);
    }
    // kSeen: a second Ctrl-C during the same solve changes nothing more.
    errno = saved;
}

// With the target's mutex held.
void interrupt_target_if_seen() {
    Target& aimed = target();
    if (aimed.prob == nullptr || aimed.interrupted || sigint_state.load() != kSeen) return;
    aimed.interrupted = true;
    aimed.interrupt(aimed.prob);
}

// COPT_Interrupt is called from this ordinary thread, never from the handler.
void wait_for_sigints() noexcept {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the handler runs on the other threads
    for (;;) {
        while (sem_wait(&sigint_posted) != 0 && errno == EINTR) {
        }
        std::lock_guard lock(target().mutex);
        interrupt_target_if_seen();
    }
}

bool start_waiter() noexcept {
    if (forwarding.waiter_running) return true;
    try {
        std::thread(wait_for_sigints).detach();
    } catch (...) {
        return false;  // no thread: this solve runs without forwarding
    }
    forwarding.waiter_running = true;
    return true;
}

// fork() keeps the target's mutex consistent, and the child, which has no
// waiting thread and no solve, gets SIGINT's disposition back and takes the
// forking thread as its main thread (as the interpreter does).
void before_fork() { target().mutex.lock(); }
void after_fork_in_parent() { target().mutex.unlock(); }
void after_fork_in_child() {
    target().mutex.unlock();
    forwarding.waiter_running = false;
    if (forwarding.forwarder_active) {
        sigaction(SIGINT, &forwarding.previous, nullptr);
        sigint_state.store(kClosed);
        forwarding.forwarder_active = false;
    }
    forwarding.main_thread = PyThread_get_thread_ident();
}

// The main thread's identity, the getsignal function and the fork handlers,
// once, in the main interpreter: -1 with the error set when a Python step
// fails; without a semaphore or the fork handlers forwarding stays off.
int note_forwarding_context() {
    if (forwarding.getsignal != nullptr || PyInterpreterState_GetID(PyInterpreterState_Get()) != 0) return 0;
    Ref threading(PyImport_ImportModule("threading"));
    Ref main(threading ? PyObject_CallMethod(threading.get(), "main_thread", nullptr) : nullptr);
    Ref ident(main ? PyObject_GetAttrString(main.get(), "ident") : nullptr);
    if (!ident) return -1;
    const unsigned long main_ident = PyLong_AsUnsignedLong(ident.get());
    if (PyErr_Occurred()) return -1;
    // _signal is the C module behind signal, whose getsignal is Python code.
    Ref signal_module(PyImport_ImportModule("_signal"));
    Ref getsignal(signal_module ? PyObject_GetAttrString(signal_module.get(), "getsignal") : nullptr);
    Ref args(getsignal ? Py_BuildValue("(i)", SIGINT) : nullptr);
    if (!args) return -1;
    if (sem_init(&sigint_posted, 0, 0) != 0) return 0;
    if (pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) != 0) return 0;
    forwarding.main_thread = main_ident;
    forwarding.sigint_args = args.release();  // process-wide, like the module's classes
    forwarding.getsignal = getsignal.release();
    return 0;
}

bool in_main_thread_of_main_interpreter() {
    return PyThread_get_thread_ident() == forwarding.main_thread &&
           PyInterpreterState_GetID(PyInterpreterState_Get()) == 0;
}

// Around Python code that a solve runs in the main thread (a log write, a
// callback): a SIGINT seen by the forwarder reaches that code too.
void begin_main_thread_write() {
    main_thread_writes.fetch_add(1);
    if (sigint_state.load() == kSeen) hand_to_python();
}

void end_main_thread_write() { main_thread_writes.fetch_sub(1); }

// With the interpreter lock and no error pending; leaves none pending.
void write_log_line(const char* message, const void* log_key) noexcept {
    // Held through the call, whatever the call does to the model's callback.
    Ref callback(Py_XNewRef(static_cast<const LogSink*>(log_key)->callback));
    std::string line(message);
    if (!callback) line += '\n';
    PyObject* out = callback ? nullptr : PySys_GetObject("stdout");  // borrowed
    if (callback || (out != nullptr && out != Py_None)) {
        Ref text(PyUnicode_DecodeUTF8(line.data(), static_cast<Py_ssize_t>(line.size()), "replace"));
        Ref written(!text       ? nullptr
                    : callback ? PyObject_CallFunctionObjArgs(callback.get(), text.get(), nullptr)
                               : PyObject_CallMethod(out, "write", "O", text.get()));
        if (!written) {
            // An Exception is the stream's or the callback's own trouble;
            // anything else (Ctrl-C inside the call) stops the solve and must not be lost.
            const bool ordinary = PyErr_ExceptionMatches(PyExc_Exception);
            PyErr_Clear();
            if (!ordinary) {
                stop_logged_solve(log_key);
                PyErr_SetInterruptEx(SIGINT);
            }
        }
    }
}

}  // namespace

int init_solve_control() noexcept {
    if (register_exit_hook() < 0) return -1;
    return note_forwarding_context();
}

int solve_released(const nax::copt::CoptApi& api, copt_prob* prob, const void* log_key) noexcept {
    ExitState& state = exit_state();
    {
        std::lock_guard lock(state.mutex);
        // Once the exit hook has run, nothing releases the lock any more.
        if (state.exiting) return api.COPT_Solve(prob);
        state.solving.push_back({&api, prob, log_key, false});
    }
    PyThreadState* saved = PyEval_SaveThread();
    const int code = api.COPT_Solve(prob);
    {
        std::unique_lock lock(state.mutex);
        std::erase_if(state.solving, [prob](const RunningSolve& solve) { return solve.prob == prob; });
        if (state.exiting && state.exit_thread != PyThread_get_thread_ident()) {
            lock.unlock();
            park_forever();  // a daemon thread at exit: the process ends it
        }
        ++state.in_python;
    }
    PyEval_RestoreThread(saved);
    leave_python();
    return code;
}

int solve_unlocked(const nax::copt::CoptApi& api, copt_prob* prob, const void* log_key) noexcept {
    ExitState& state = exit_state();
    {
        std::lock_guard lock(state.mutex);
        state.solving.push_back({&api, prob, log_key, false});
    }
    const int code = api.COPT_Solve(prob);
    std::lock_guard lock(state.mutex);
    std::erase_if(state.solving, [prob](const RunningSolve& solve) { return solve.prob == prob; });
    return code;
}

bool enter_python_from_worker() noexcept { return enter_python(); }

void leave_python_from_worker() noexcept { leave_python(); }

bool run_python_in_solve(const void* log_key, void (*body)(void*), void* data) noexcept {
    if (!enter_python(log_key)) return false;
    const PyGILState_STATE gil = PyGILState_Ensure();
    const bool main_thread = in_main_thread_of_main_interpreter();
    if (main_thread) begin_main_thread_write();
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    body(data);
    PyErr_Restore(type, value, traceback);
    if (main_thread) end_main_thread_write();
    PyGILState_Release(gil);
    leave_python();
    return true;
}

void log_line_to_python(char* message, void* log_key) noexcept {
    if (message == nullptr) return;
    struct Line {
        const char* message;
        const void* log_key;
    } line{message, log_key};
    const bool written = run_python_in_solve(
        log_key, [](void* data) { write_log_line(static_cast<Line*>(data)->message, static_cast<Line*>(data)->log_key); },
        &line);
    static_cast<void>(written);  // at exit, or with the log stopped, the line is dropped
}

int SigintForwarder::install() noexcept {
    if (forwarding.getsignal == nullptr || forwarding.forwarder_active || !in_main_thread_of_main_interpreter())
        return 0;
    Ref handler(PyObject_Call(forwarding.getsignal, forwarding.sigint_args, nullptr));
    if (!handler) return -1;
    if (!PyCallable_Check(handler.get()) || !start_waiter()) return 0;  // not SIG_DFL, SIG_IGN or None
    handed_to_python.store(false);
    sigint_state.store(kArmed);
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;  // as Python's own: no restart, so that a blocked write sees EINTR
    if (sigaction(SIGINT, &action, &forwarding.previous) != 0) {
        sigint_state.store(kClosed);
        return 0;
    }
    installed_ = true;
    forwarding.forwarder_active = true;
    // A SIGINT that reached Python's handler before it was replaced is handled
    // now, not after the solve.
    if (PyErr_CheckSignals() < 0) {
        keep_pending();
        return -1;
    }
    return 0;
}

void SigintForwarder::aim(const nax::copt::CoptApi& api, copt_prob* prob) noexcept {
    if (!installed_ || api.COPT_Interrupt == nullptr) return;
    Target& aimed = target();
    std::lock_guard lock(aimed.mutex);
    aimed.interrupt = api.COPT_Interrupt;
    aimed.prob = prob;
    aimed.interrupted = false;
    interrupt_target_if_seen();  // a SIGINT between install() and now
}

void SigintForwarder::disarm() noexcept {
    if (!installed_) return;
    Target& aimed = target();
    std::lock_guard lock(aimed.mutex);
    aimed.interrupt = nullptr;
    aimed.prob = nullptr;
}

void SigintForwarder::restore() noexcept {
    if (!installed_) return;
    disarm();
    // Python code run meanwhile (a handler, a log write) may have set a
    // disposition of its own; that one stays.
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == on_sigint)
        sigaction(SIGINT, &forwarding.previous, nullptr);
    caught_ = sigint_state.exchange(kClosed) == kSeen;
    handed_to_python_ = handed_to_python.load();
    installed_ = false;
    forwarding.forwarder_active = false;
}

int SigintForwarder::deliver() noexcept {
    keep_pending();
    // Elsewhere the check may run a garbage collection, and with it Python
    // code, in a thread the exiting interpreter could end.
    return in_main_thread_of_main_interpreter() ? PyErr_CheckSignals() : 0;
}

void SigintForwarder::keep_pending() noexcept {
    restore();
    if (caught_ && !handed_to_python_) PyErr_SetInterruptEx(SIGINT);
}

}  // namespace quorlix
