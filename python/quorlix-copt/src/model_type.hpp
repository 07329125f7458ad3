// The class Model: the Python owner of one CoptOptimizer. Its methods live in
// one file per group (variables, constraints and objective, solve and queries).
//
// Every method binds its arguments, checks the thread, takes its access for the
// rest of the call, converts its arguments, then calls the optimizer once.
#pragma once

#include "nax/copt/optimizer.hpp"
#include "native_object.hpp"
#include "py.hpp"

namespace quorlix {

inline constexpr char kModelTypeName[] = "quorlix_copt::model::Model";

using ModelObject = NativeObject<nax::copt::CoptOptimizer>;

// The class, created once per process; nullptr with the error set on failure.
[[nodiscard]] PyObject* model_type();

// Exclusive or shared access to a Model's optimizer for the rest of a call.
[[nodiscard]] inline std::optional<Access> exclusive_access(PyObject* self) {
    return Access::exclusive(ModelObject::from(self).access, kModelTypeName);
}
[[nodiscard]] inline std::optional<Access> shared_access(PyObject* self) {
    return Access::shared(ModelObject::from(self).access, kModelTypeName);
}
[[nodiscard]] inline nax::copt::CoptOptimizer& optimizer(PyObject* self) { return ModelObject::from(self).value(); }

// A new list of ints from identifiers.
template <class Id>
[[nodiscard]] PyObject* id_list(const std::vector<Id>& ids) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(ids.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PyObject* item = PyLong_FromUnsignedLongLong(ids[i].value);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

// Methods, as METH_FASTCALL | METH_KEYWORDS or METH_NOARGS functions.
PyObject* model_add_variable(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;
PyObject* model_add_variables(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;
PyObject* model_add_constraint(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;
PyObject* model_add_constraints(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) noexcept;
PyObject* model_set_objective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;
PyObject* model_update(PyObject* self, PyObject* unused) noexcept;
PyObject* model_optimize(PyObject* self, PyObject* unused) noexcept;
PyObject* model_get_var_value(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;
PyObject* model_get_objective_value(PyObject* self, PyObject* unused) noexcept;
PyObject* model_set_optimizer_attr(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) noexcept;

}  // namespace quorlix
