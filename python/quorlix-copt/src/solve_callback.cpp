/*
 * Turns context names into COPT's mask and carries COPT's callbacks during a solve into the
 * model's Python callable. callback_to_python packs its arguments into a CallbackCall, and
 * run_python_in_solve runs call_in_python on it with the interpreter lock held. An exception
 * raised there moves into the model's SolveCallback, where it also blocks later calls until it is
 * taken out.
 */
#include "solve_callback.hpp"

#include <cstring>
#include <utility>

#include "callback_context_type.hpp"
#include "errors.hpp"
#include "model_type.hpp"
#include "solve_control.hpp"

namespace quorlix {

// The fetch overwrites the three fields without releasing them, so they must be empty. Normalizing
// comes before the traceback is attached, since that needs a real exception instance.
void RaisedException::take_pending() noexcept {
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value != nullptr && traceback != nullptr) PyException_SetTraceback(value, traceback);
}

// PyErr_Restore takes over the references, so this is left empty. Call it only while an exception
// is held: with none it would clear the error indicator and still return nullptr.
PyObject* RaisedException::raise() noexcept {
    PyErr_Restore(std::exchange(type, nullptr), std::exchange(value, nullptr), std::exchange(traceback, nullptr));
    return nullptr;
}

// other is cleared first, so moving an exception onto itself would lose it.
void RaisedException::move_to(RaisedException& other) noexcept {
    other.clear();
    other.type = std::exchange(type, nullptr);
    other.value = std::exchange(value, nullptr);
    other.traceback = std::exchange(traceback, nullptr);
}

void RaisedException::clear() noexcept {
    Py_CLEAR(type);
    Py_CLEAR(value);
    Py_CLEAR(traceback);
}

int RaisedException::visit(visitproc visit, void* arg) const {
    Py_VISIT(type);
    Py_VISIT(value);
    Py_VISIT(traceback);
    return 0;
}

const char* callback_context_name(int code) noexcept {
    for (const auto& context : kCallbackContexts)
        if (context.code == code) return context.name;
    return "unknown";
}

namespace {

// TypeError "{what}, not '{type}'".
bool refuse_type(const char* what, PyObject* object) {
    Ref name(PyType_GetQualName(Py_TYPE(object)));
    if (name) PyErr_Format(PyExc_TypeError, "%s, not '%U'", what, name.get());
    return false;
}

bool add_context(PyObject* item, int& mask) {
    if (!PyUnicode_Check(item)) return refuse_type("callback context must be str", item);
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(item, &size);
    if (text == nullptr) return false;
    for (const auto& context : kCallbackContexts) {
        // The length is compared too because strcmp stops at a NUL: "mip_node\0x" has size 10, not
        // 8, and is refused.
        if (std::strlen(context.name) == static_cast<std::size_t>(size) && std::strcmp(context.name, text) == 0) {
            mask |= context.code;
            return true;
        }
    }
    PyErr_Format(PyExc_ValueError,
                 "unknown callback context %R; expected 'mip_solution', 'mip_node', 'incumbent' or 'mip_relaxation'",
                 item);
    return false;
}

}  // namespace

bool from_python(PyObject* object, CallbackContexts& out) {
    if (PyUnicode_Check(object) || PyBytes_Check(object))
        return refuse_type("contexts must be an iterable of context names", object);
    Ref iterator(PyObject_GetIter(object));
    if (!iterator) {
        // Only a TypeError is reworded; another error from the object's __iter__ passes through.
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
        PyErr_Clear();
        return refuse_type("contexts must be an iterable of context names", object);
    }
    int mask = 0;
    while (Ref item = Ref(PyIter_Next(iterator.get()))) {
        if (!add_context(item.get(), mask)) return false;
    }
    // PyIter_Next returns null both at the end and on an error; this tells them apart, and out
    // stays untouched on failure.
    if (PyErr_Occurred()) return false;
    out.mask = mask;
    return true;
}

namespace {

struct CallbackCall {
    ModelObject* model;
    copt_prob* prob;
    void* cbdata;
    int context;
    bool stop_by_return;  // the callback raised and COPT has no COPT_Interrupt: return non-zero
};

// Stops the solve after the callback raised; the exception stays the one to raise.
void stop_solve(CallbackCall& call) {
    // An interrupt that reports failure falls back to the return value too.
    auto interrupt = call.model->value().interrupt_entry();
    if (!interrupt || (*interrupt)(call.prob) != 0) call.stop_by_return = true;
}

// With the interpreter lock and no error pending; leaves none pending.
void call_in_python(void* data) noexcept {
    auto& call = *static_cast<CallbackCall*>(data);
    SolveCallback& callback = call.model->callback;
    if (callback.callable == nullptr || callback.raised) return;
    // Elsewhere than the model's thread, a collection could release models of
    // cycles there, where they cannot be destroyed.
    const bool collect = on_owner_thread(call.model->access);
    // PyGC_Disable returns whether collection was on, so one that was already off is not turned on
    // afterwards. The inner block drops its references before collection resumes.
    const int collecting = collect ? 0 : PyGC_Disable();
    {
        Ref callable = Ref::borrow(callback.callable);  // held, whatever the call does to the model
        Ref context(guarded([&] {
            return new_callback_context(call.model->value().callback_context(call.prob, call.cbdata, call.context));
        }));
        Ref result(context ? PyObject_CallFunctionObjArgs(callable.get(), context.get(), nullptr) : nullptr);
        // Ended even when the call raised, since Python code may have kept the context.
        if (context) end_callback_context(context.get());
        // A context that could not be made counts as a raise as well.
        if (!result) {
            callback.raised.take_pending();
            stop_solve(call);
        }
    }
    if (collecting) PyGC_Enable();
}

}  // namespace

int callback_to_python(copt_prob* prob, void* cbdata, int cbctx, void* userdata) noexcept {
    CallbackCall call{static_cast<ModelObject*>(userdata), prob, cbdata, cbctx, false};
    // Without a log key, a solve whose log was stopped can still reach the callback.
    if (!run_python_in_solve(nullptr, call_in_python, &call)) return 0;  // the exit hook stops the solve
    return call.stop_by_return ? 1 : 0;
}

}  // namespace quorlix
