// Model.set_callback and the solution pool of the last solve (get_pool_size,
// get_pool_objective_value, get_pool_solution).
#include <utility>

#include "errors.hpp"
#include "float_list.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

using Indices = std::optional<std::vector<std::uint64_t>>;

// Everything is checked before the one COPT_SetCallback, so that a refused
// call keeps the callback there was.
PyObject* set_callback(ModelObject& model, PyObject* callback, CallbackContexts contexts) {
    // None is the request to remove the callback. The two mask tests below then tie the arguments
    // together: a callable comes with at least one context, None with none.
    const bool removing = callback == Py_None;
    if (!removing && !PyCallable_Check(callback)) {
        Ref name(PyType_GetQualName(Py_TYPE(callback)));
        // If the type's name can't be had, the exception from that lookup stays set and is the one
        // raised.
        if (name) PyErr_Format(PyExc_TypeError, "callback must be callable or None, not '%U'", name.get());
        return nullptr;
    }
    if (removing && contexts.mask != 0) {
        PyErr_SetString(PyExc_ValueError, "contexts must be empty when the callback is None");
        return nullptr;
    }
    if (!removing && contexts.mask == 0) {
        PyErr_SetString(PyExc_ValueError, "a callback needs at least one context");
        return nullptr;
    }
    // COPT gets the address of the model, not the callable, and no reference to the model is taken
    // here.
    auto done = removing ? model.value().set_callback(nullptr, 0, nullptr)
                         : model.value().set_callback(callback_to_python, contexts.mask, &model);
    if (!done) return to_py_runtime_error(std::move(done.error()));
    // The slot owns one reference. The new one is taken before the old one is dropped, so setting
    // the same callable again can't free it in between.
    PyObject* previous = std::exchange(model.callback.callable, removing ? nullptr : Py_NewRef(callback));
    Py_XDECREF(previous);  // last: its release may run Python code
    Py_RETURN_NONE;
}

PyObject* get_pool_size(CoptOptimizer& optimizer) {
    auto size = optimizer.pool_size();
    if (!size) return to_py_runtime_error(std::move(size.error()));
    return PyLong_FromLong(*size);
}

// k goes to the adapter unchecked; a refusal comes back in the result and raise_error turns it
// into the Python exception.
PyObject* get_pool_objective_value(CoptOptimizer& optimizer, Index k) {
    auto value = optimizer.pool_objective_value(k);
    if (!value) return raise_error(value.error());
    return PyFloat_FromDouble(*value);
}

// The adapter applies var_ids itself, so float_list gets values that are already selected and
// needs no ids, unlike the list getters of the last solution.
PyObject* get_pool_solution(CoptOptimizer& optimizer, Index k, Indices var_ids) {
    auto values = optimizer.pool_solution(k, var_ids);
    if (!values) return raise_error(values.error());
    return float_list(*values);
}

}  // namespace

std::span<const PyMethodDef> callback_methods() {
    using enum AccessKind;
    // Static, because the returned span points into this table after the function has ended.
    // set_callback is exclusive as it swaps the model's callable; the pool getters only read.
    static const PyMethodDef methods[] = {
        Glue::method<"set_callback", Exclusive, set_callback, "callback", "contexts">(),
        Glue::method<"get_pool_size", Shared, get_pool_size>(),
        Glue::method<"get_pool_objective_value", Shared, get_pool_objective_value, "k">(),
        Glue::method<"get_pool_solution", Shared, get_pool_solution, "k", "var_ids">(),
    };
    return methods;
}

}  // namespace quorlix::model
