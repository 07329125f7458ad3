// Model.optimize_async: the object returned is awaitable and, like a
// coroutine, does nothing until it is first awaited; then the solve runs on a
// thread of the module's own (solve_threads.hpp) while the event loop goes on.
// From then until the solve's outcome is cached the model stays borrowed
// exclusively, so that every other method of the model refuses meanwhile.
//
// The awaitable is its own iterator: it yields asyncio futures of the loop the
// call was made in, each one only a wake-up; the worker wakes the loop through
// call_soon_threadsafe once the solve is over, and the awaitable then returns
// the code or raises the solve's error (the model's callback's first exception
// before any other). An exception thrown in while the solve
// runs (the awaiting task cancelled: CancelledError) interrupts it, and is
// raised once the solve has stopped.
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "errors.hpp"
#include "heap_type.hpp"
#include "interrupter.hpp"
#include "model_type.hpp"
#include "solve_control.hpp"
#include "solve_threads.hpp"

namespace quorlix::model {
namespace {

// What the worker and the loop's thread share besides Python objects.
struct AsyncSolve {
    AsyncSolve(CoptOptimizer& model_optimizer, LogSink& model_log, std::shared_ptr<SolveSlot> model_slot)
        : optimizer(&model_optimizer), log_key(&model_log), slot(std::move(model_slot)) {}

    CoptOptimizer* optimizer;
    void* log_key;  // the model's log sink: ties the solve's lines to it, as optimize() does
    std::shared_ptr<SolveSlot> slot;
    std::atomic<bool> stop{false};           // the awaiting side asked the solve to stop
    std::optional<nax::Result<std::uint32_t>> outcome;  // set by the worker before it wakes the loop
    std::optional<std::string> internal_failure;      // the worker caught an exception instead
};

struct AwaitableObject {
    PyObject_HEAD
    PyObject* model;    // strong: kept alive (and borrowed) while the solve runs; let go after it
    PyObject* loop;     // strong
    PyObject* waiter;   // strong or nullptr: the future the awaiting task waits on
    PyObject* thrown;   // strong or nullptr: raised once the solve has stopped
    RaisedException callback_raised;  // the model's callback raised it during the solve
    bool started;       // the solve was handed to a worker
    bool over;          // the solve's outcome is cached and the model given back
    bool finished;      // the awaiter got its result or exception
    alignas(AsyncSolve) unsigned char storage[sizeof(AsyncSolve)];

    AsyncSolve& solve() { return *std::launder(reinterpret_cast<AsyncSolve*>(storage)); }
};

AwaitableObject& as_awaitable(PyObject* self) { return *reinterpret_cast<AwaitableObject*>(self); }

// COPT_Solve without the interpreter lock, the model's interrupters (and the
// awaiting side's stop) aimed at it for the length of the call.
class WorkerSolve final : public nax::copt::SolveRunner {
public:
    explicit WorkerSolve(AsyncSolve& solve) : solve_(solve) {}
    int run(const nax::copt::CoptApi& api, copt_prob* prob) noexcept override {
        if (api.COPT_Interrupt != nullptr) {
            solve_.slot->aim(api.COPT_Interrupt, prob);
            if (solve_.stop.load()) solve_.slot->interrupt();  // asked before the solve began
        }
        const int code = solve_unlocked(api, prob, solve_.log_key);
        solve_.slot->disarm();
        return code;
    }

private:
    AsyncSolve& solve_;
};

// Asks the solve to stop: at once when it runs, else as soon as it begins.
void stop_solve(AsyncSolve& solve) {
    solve.stop.store(true);
    solve.slot->interrupt();
}

// On the loop's thread, from call_soon_threadsafe: the awaiting task is woken,
// and the model let go here, on its own thread (the worker's reference to the
// awaitable may be the last one, and a model cannot be destroyed elsewhere).
PyObject* solve_over(PyObject* self, PyObject*) noexcept {
    AwaitableObject& awaitable = as_awaitable(self);
    Py_CLEAR(awaitable.model);
    if (awaitable.waiter == nullptr) Py_RETURN_NONE;
    Ref done(PyObject_CallMethod(awaitable.waiter, "done", nullptr));
    const int is_done = done ? PyObject_IsTrue(done.get()) : -1;
    if (is_done == 0) done = Ref(PyObject_CallMethod(awaitable.waiter, "set_result", "O", Py_None));
    if (is_done < 0 || !done) return nullptr;  // the loop reports it
    Py_RETURN_NONE;
}

PyMethodDef kSolveOverDef = {"_solve_over", solve_over, METH_NOARGS, nullptr};

// With the interpreter lock; false with the error set.
bool post_solve_over(PyObject* self, PyObject* loop) {
    Ref callback(PyCFunction_New(&kSolveOverDef, self));
    Ref posted(callback ? PyObject_CallMethod(loop, "call_soon_threadsafe", "O", callback.get()) : nullptr);
    return static_cast<bool>(posted);
}

// The worker's step once the outcome is cached; it holds one reference to the
// awaitable. The model is given back here, with the interpreter lock, which
// orders it with the model's own thread: so it is given back even when the loop
// is closed before it runs the wake-up.
void hand_back(PyObject* self) noexcept {
    if (!enter_python_from_worker()) return;  // the interpreter is exiting: no Python code any more
    const PyGILState_STATE gil = PyGILState_Ensure();
    // No garbage collection here: it would release the models of other
    // threads' cycles on this one, where they cannot be destroyed.
    const int collecting = PyGC_Disable();
    AwaitableObject& awaitable = as_awaitable(self);
    awaitable.over = true;
    ModelObject& model = ModelObject::from(awaitable.model);
    model.callback.raised.move_to(awaitable.callback_raised);
    ExclusiveAccess::end_kept(model.access);
    if (!post_solve_over(self, awaitable.loop)) PyErr_WriteUnraisable(self);  // the loop is closed: no task waits
    Py_DECREF(self);
    if (collecting) PyGC_Enable();
    PyGILState_Release(gil);
    leave_python_from_worker();
}

void run_solve(PyObject* self) noexcept {
    AsyncSolve& solve = as_awaitable(self).solve();
    try {
        solve.optimizer->route_log(log_line_to_python, solve.log_key);
        WorkerSolve runner(solve);
        solve.outcome = solve.optimizer->optimize(&runner);
    } catch (const std::exception& e) {
        solve.internal_failure = e.what();
    } catch (...) {
        solve.internal_failure = "unknown internal failure";
    }
    hand_back(self);
}

// The result once the solve is over: StopIteration(code), or the exception.
PyObject* finish(AwaitableObject& awaitable) {
    awaitable.finished = true;
    if (awaitable.thrown != nullptr) {
        PyObject* thrown = std::exchange(awaitable.thrown, nullptr);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(thrown)), thrown);
        Py_DECREF(thrown);
        return nullptr;
    }
    if (awaitable.callback_raised) return awaitable.callback_raised.raise();
    AsyncSolve& solve = awaitable.solve();
    if (solve.internal_failure) return raise_internal_failure(*solve.internal_failure);
    if (!solve.outcome->has_value()) return to_py_runtime_error(std::move(solve.outcome->error()));
    Ref code(PyLong_FromUnsignedLong(**solve.outcome));
    if (code) PyErr_SetObject(PyExc_StopIteration, code.get());
    return nullptr;
}

// At the first step, in the task that awaits: the model is borrowed, the
// running loop noted and the solve handed to a worker; false with the error
// set, and nothing changed, when one of them fails.
bool start(PyObject* self) {
    AwaitableObject& awaitable = as_awaitable(self);
    ModelObject& model = ModelObject::from(awaitable.model);
    auto access = ExclusiveAccess::take(model.access, kModelTypeName);
    if (!access) return false;
    Ref asyncio(PyImport_ImportModule("asyncio"));
    Ref loop(asyncio ? PyObject_CallMethod(asyncio.get(), "get_running_loop", nullptr) : nullptr);
    if (!loop) return false;
    PyObject* for_worker = Ref::borrow(self).release();
    try {
        submit_solve_job([for_worker] { run_solve(for_worker); });
    } catch (...) {
        Py_DECREF(for_worker);
        throw;  // the guard raises it
    }
    awaitable.loop = loop.release();
    awaitable.started = true;
    std::move(access).keep();
    return true;
}

// One step: the result when the solve is over, else a future to wait on.
PyObject* step(PyObject* self) noexcept {
    return guarded([&]() -> PyObject* {
        AwaitableObject& awaitable = as_awaitable(self);
        if (awaitable.finished) {
            PyErr_SetString(PyExc_RuntimeError, "cannot reuse an already awaited optimize_async()");
            return nullptr;
        }
        if (!awaitable.started && !start(self)) {
            awaitable.finished = true;
            return nullptr;
        }
        if (awaitable.over) return finish(awaitable);
        if (awaitable.waiter != nullptr) {
            Ref done(PyObject_CallMethod(awaitable.waiter, "done", nullptr));
            const int is_done = done ? PyObject_IsTrue(done.get()) : -1;
            if (is_done < 0) return nullptr;
            if (is_done) Py_CLEAR(awaitable.waiter);
        }
        if (awaitable.waiter == nullptr) {
            Ref waiter(PyObject_CallMethod(awaitable.loop, "create_future", nullptr));
            if (!waiter) return nullptr;
            awaitable.waiter = waiter.release();
        }
        // What a future's own __await__ does: the task then waits on it.
        if (PyObject_SetAttrString(awaitable.waiter, "_asyncio_future_blocking", Py_True) < 0) return nullptr;
        return Ref::borrow(awaitable.waiter).release();
    });
}

PyObject* awaitable_iternext(PyObject* self) noexcept { return step(self); }

PyObject* awaitable_send(PyObject* self, PyObject*) noexcept { return step(self); }

// throw(value) or throw(type[, value[, traceback]]).
PyObject* awaitable_throw(PyObject* self, PyObject* args) noexcept {
    return guarded([&]() -> PyObject* {
        PyObject *type = nullptr, *value = Py_None, *traceback = Py_None;
        if (!PyArg_UnpackTuple(args, "throw", 1, 3, &type, &value, &traceback)) return nullptr;
        if (PyExceptionInstance_Check(type)) {
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(type)), type);
        } else if (PyExceptionClass_Check(type)) {
            PyErr_SetObject(type, value);
        } else {
            PyErr_SetString(PyExc_TypeError, "exceptions must be classes or instances deriving from BaseException");
            return nullptr;
        }
        PyObject *raised_type = nullptr, *raised = nullptr, *raised_traceback = nullptr;
        PyErr_Fetch(&raised_type, &raised, &raised_traceback);
        PyErr_NormalizeException(&raised_type, &raised, &raised_traceback);
        Py_XDECREF(raised_type);
        Py_XDECREF(raised_traceback);
        Ref exception(raised);
        if (!exception) return nullptr;
        if (traceback != Py_None && PyException_SetTraceback(exception.get(), traceback) < 0) return nullptr;
        AwaitableObject& awaitable = as_awaitable(self);
        const bool closing = PyErr_GivenExceptionMatches(exception.get(), PyExc_GeneratorExit);
        if (!awaitable.started || awaitable.over || awaitable.finished || closing) {
            if (awaitable.started && !awaitable.over) stop_solve(awaitable.solve());
            awaitable.finished = true;
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())), exception.get());
            return nullptr;
        }
        stop_solve(awaitable.solve());
        if (awaitable.thrown == nullptr) awaitable.thrown = exception.release();  // a second one changes nothing
        return step(self);
    });
}

// The awaiting coroutine is closed: a running solve is asked to stop and goes on to its end unawaited.
PyObject* awaitable_close(PyObject* self, PyObject*) noexcept {
    AwaitableObject& awaitable = as_awaitable(self);
    if (awaitable.started && !awaitable.over) stop_solve(awaitable.solve());
    awaitable.finished = true;
    Py_RETURN_NONE;
}

PyObject* awaitable_await(PyObject* self) noexcept { return Ref::borrow(self).release(); }

int awaitable_traverse(PyObject* self, visitproc visit, void* arg) {
    AwaitableObject& awaitable = as_awaitable(self);
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(awaitable.model);
    Py_VISIT(awaitable.loop);
    Py_VISIT(awaitable.waiter);
    Py_VISIT(awaitable.thrown);
    return awaitable.callback_raised.visit(visit, arg);
}

// While the solve runs the worker holds a reference, so a cycle is only ever
// cleared once the model has been given back.
int awaitable_clear(PyObject* self) {
    AwaitableObject& awaitable = as_awaitable(self);
    Py_CLEAR(awaitable.model);
    Py_CLEAR(awaitable.loop);
    Py_CLEAR(awaitable.waiter);
    Py_CLEAR(awaitable.thrown);
    awaitable.callback_raised.clear();
    return 0;
}

void awaitable_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    awaitable_clear(self);
    as_awaitable(self).solve().~AsyncSolve();
    PyTypeObject* type = Py_TYPE(self);
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free(self);
    Py_DECREF(type);
}

PyObject* refuse_new(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "optimize_async objects are made by Model.optimize_async()");
    return nullptr;
}

PyMethodDef awaitable_methods[] = {
    {"send", awaitable_send, METH_O, nullptr},
    {"throw", awaitable_throw, METH_VARARGS, nullptr},
    {"close", awaitable_close, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot awaitable_slots[] = {
    {Py_tp_doc, const_cast<char*>("The solve of Model.optimize_async(); await it for optimize()'s code.")},
    {Py_tp_new, reinterpret_cast<void*>(refuse_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(awaitable_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(awaitable_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(awaitable_clear)},
    {Py_tp_iter, reinterpret_cast<void*>(awaitable_await)},
    {Py_tp_iternext, reinterpret_cast<void*>(awaitable_iternext)},
    {Py_am_await, reinterpret_cast<void*>(awaitable_await)},
    {Py_tp_methods, awaitable_methods},
    {0, nullptr},
};

PyType_Spec awaitable_spec = {
    .name = "OptimizeAsync",
    .basicsize = static_cast<int>(sizeof(AwaitableObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .slots = awaitable_slots,
};

PyTypeObject* awaitable_type() {
    static PyObject* type = nullptr;
    if (!type) type = create_builtins_type(&awaitable_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

// A model's method: only its own thread may call it.
PyObject* optimize_async(PyObject* self, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        if (!check_thread(ModelObject::from(self).access, kModelTypeName)) return nullptr;
        PyTypeObject* type = awaitable_type();
        if (type == nullptr) return nullptr;
        std::shared_ptr<SolveSlot> slot = solve_slot_of(&ModelObject::from(self).value());
        auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
        PyObject* awaitable = alloc(type, 0);
        if (!awaitable) return nullptr;
        AwaitableObject& object = as_awaitable(awaitable);
        object.model = Ref::borrow(self).release();
        new (object.storage) AsyncSolve(ModelObject::from(self).value(), ModelObject::from(self).log, std::move(slot));
        return awaitable;
    });
}

}  // namespace

std::span<const PyMethodDef> async_solve_methods() {
    static const PyMethodDef methods[] = {
        {"optimize_async", optimize_async, METH_NOARGS, "optimize_async($self)\n--\n\n"},
    };
    return methods;
}

}  // namespace quorlix::model
