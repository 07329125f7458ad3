#include "solve_control.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorlix {
namespace {

// --- interpreter exit -------------------------------------------------------------------------------

// Never destroyed: daemon threads may still reach it while the process exits.
struct ExitState {
    std::mutex mutex;
    bool exiting = false;                  // the exit hook has run
    unsigned long exit_thread = 0;         // the thread that ran it
    int acquiring = 0;                     // our threads about to take the interpreter lock
    std::vector<std::pair<const nax::copt::CoptApi*, copt_prob*>> solving;  // solves with the lock released
};

ExitState& exit_state() {
    static ExitState* state = new ExitState();
    return *state;
}

[[noreturn]] void park_forever() {
    for (;;) pause();
}

// Counts the caller in before it takes the interpreter lock, unless the exit
// hook has run: then false, and the caller must not take the lock.
bool enter_acquiring() {
    ExitState& state = exit_state();
    std::lock_guard lock(state.mutex);
    if (state.exiting) return false;
    ++state.acquiring;
    return true;
}

void leave_acquiring() {
    ExitState& state = exit_state();
    std::lock_guard lock(state.mutex);
    --state.acquiring;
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
        for (const auto& [api, prob] : state.solving) {
            if (api->COPT_Interrupt == nullptr) continue;
            api->COPT_Interrupt(prob);
            waiting = true;
        }
    }
    // With the lock released, threads already counted in take it, finish and
    // count out; interrupted solves return and park.
    const auto deadline = std::chrono::steady_clock::now() + kExitWait;
    for (;;) {
        {
            std::lock_guard lock(state.mutex);
            if (state.acquiring == 0 && (!waiting || state.solving.empty())) break;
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

// --- SIGINT -------------------------------------------------------------------------------------------

// The handler's only state: a flag and a semaphore, both async-signal-safe.
sem_t sigint_posted;
std::atomic<bool> sigint_seen{false};
std::atomic<bool> waiter_stop{false};
bool forwarder_active = false;  // the main thread's, under the interpreter lock

void on_sigint(int) {
    const int saved = errno;
    sigint_seen.store(true);
    sem_post(&sigint_posted);
    errno = saved;
}

bool is_main_thread_of_main_interpreter() {
    if (PyInterpreterState_GetID(PyInterpreterState_Get()) != 0) return false;
    Ref threading(PyImport_ImportModule("threading"));
    Ref main(threading ? PyObject_CallMethod(threading.get(), "main_thread", nullptr) : nullptr);
    Ref ident(main ? PyObject_GetAttrString(main.get(), "ident") : nullptr);
    if (!ident) {
        PyErr_Clear();
        return false;
    }
    const unsigned long main_ident = PyLong_AsUnsignedLong(ident.get());
    if (PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    return main_ident == PyThread_get_thread_ident();
}

// signal.getsignal(SIGINT) is a Python callable (not SIG_DFL, SIG_IGN or None).
bool python_handles_sigint() {
    Ref signal_module(PyImport_ImportModule("signal"));
    Ref handler(signal_module ? PyObject_CallMethod(signal_module.get(), "getsignal", "i", SIGINT) : nullptr);
    if (!handler) {
        PyErr_Clear();
        return false;
    }
    return PyCallable_Check(handler.get()) != 0;
}

}  // namespace

int register_exit_hook() noexcept {
    Ref hook(PyCFunction_NewEx(&kExitHookDef, nullptr, nullptr));
    if (!hook) return -1;
    Ref atexit(PyImport_ImportModule("atexit"));
    if (!atexit) return -1;
    Ref done(PyObject_CallMethod(atexit.get(), "register", "O", hook.get()));
    return done ? 0 : -1;
}

int solve_released(const nax::copt::CoptApi& api, copt_prob* prob) noexcept {
    ExitState& state = exit_state();
    {
        std::lock_guard lock(state.mutex);
        // Once the exit hook has run, nothing releases the lock any more.
        if (state.exiting) return api.COPT_Solve(prob);
        state.solving.emplace_back(&api, prob);
    }
    PyThreadState* saved = PyEval_SaveThread();
    const int code = api.COPT_Solve(prob);
    {
        std::unique_lock lock(state.mutex);
        std::erase(state.solving, std::pair<const nax::copt::CoptApi*, copt_prob*>(&api, prob));
        if (state.exiting && state.exit_thread != PyThread_get_thread_ident()) {
            lock.unlock();
            park_forever();  // a daemon thread at exit: the process ends it
        }
        ++state.acquiring;
    }
    PyEval_RestoreThread(saved);
    leave_acquiring();
    return code;
}

void log_line_to_python(char* message, void*) noexcept {
    if (message == nullptr || !enter_acquiring()) return;
    const PyGILState_STATE gil = PyGILState_Ensure();
    leave_acquiring();
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    std::string line(message);
    line += '\n';
    PyObject* out = PySys_GetObject("stdout");  // borrowed
    if (out != nullptr && out != Py_None) {
        Ref text(PyUnicode_DecodeUTF8(line.data(), static_cast<Py_ssize_t>(line.size()), "replace"));
        Ref written(text ? PyObject_CallMethod(out, "write", "O", text.get()) : nullptr);
        if (!written) {
            // An Exception is the stream's own trouble; anything else (Ctrl-C
            // inside the write) must not be lost.
            const bool ordinary = PyErr_ExceptionMatches(PyExc_Exception);
            PyErr_Clear();
            if (!ordinary) PyErr_SetInterruptEx(SIGINT);
        }
    }
    PyErr_Restore(type, value, traceback);
    PyGILState_Release(gil);
}

SigintForwarder::SigintForwarder(const nax::copt::CoptApi& api, copt_prob* prob) noexcept {
    if (api.COPT_Interrupt == nullptr || forwarder_active) return;
    if (!is_main_thread_of_main_interpreter() || !python_handles_sigint()) return;
    static const bool semaphore_ready = sem_init(&sigint_posted, 0, 0) == 0;
    if (!semaphore_ready) return;
    while (sem_trywait(&sigint_posted) == 0) {
    }
    sigint_seen.store(false);
    waiter_stop.store(false);
    try {
        // COPT_Interrupt is called from this ordinary thread, never from the handler.
        waiter_ = std::thread([interrupt = api.COPT_Interrupt, prob] {
            bool forwarded = false;
            for (;;) {
                while (sem_wait(&sigint_posted) != 0 && errno == EINTR) {
                }
                if (waiter_stop.load()) return;
                if (!forwarded) interrupt(prob);  // a second Ctrl-C changes nothing more
                forwarded = true;
            }
        });
    } catch (...) {
        return;  // no thread: the solve runs without forwarding
    }
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &previous_) != 0) {
        waiter_stop.store(true);
        sem_post(&sigint_posted);
        waiter_.join();
        return;
    }
    installed_ = true;
    forwarding_ = true;
    forwarder_active = true;
}

void SigintForwarder::restore() noexcept {
    if (!installed_) return;
    sigaction(SIGINT, &previous_, nullptr);
    waiter_stop.store(true);
    sem_post(&sigint_posted);
    waiter_.join();
    installed_ = false;
    forwarder_active = false;
}

bool SigintForwarder::signalled() const noexcept { return forwarding_ && sigint_seen.load(); }

int deliver_sigint() noexcept {
    PyErr_SetInterruptEx(SIGINT);
    return PyErr_CheckSignals();
}

}  // namespace quorlix
