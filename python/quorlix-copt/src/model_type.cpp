#include "model_type.hpp"

#include "binder.hpp"
#include "env_type.hpp"
#include "errors.hpp"
#include "library.hpp"
#include "heap_type.hpp"

namespace quorlix {
namespace {

constexpr const char* kNewNames[] = {"name", "dll_path", "env"};
constexpr Signature kNew{"Model.__new__()", kNewNames, 0};

PyObject* model_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<3> bound(kNew);
        if (!bound.bind(args, kwargs)) return nullptr;
        std::optional<std::string> name;  // checked like any text, then unused
        std::optional<std::string> dll_path;
        EnvArgument env;
        if (!bound.convert(0, name) || !bound.convert(1, OptionalPathText{dll_path}) || !bound.convert(2, env)) return nullptr;
        if (env.handle && dll_path) {
            PyErr_SetString(PyExc_ValueError, "env cannot be provided together with dll_path");
            return nullptr;
        }
        nax::copt::SharedCoptEnv shared = env.handle ? std::move(*env.handle) : new_shared_env(dll_path);
        if (!shared) return nullptr;
        auto created = nax::copt::CoptOptimizer::New(std::move(shared));
        if (!created) return to_py_runtime_error(std::move(created.error()));
        return wrap_native(type, std::move(*created));
    });
}

template <class Function>
constexpr PyCFunction as_method(Function* function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

PyMethodDef model_methods[] = {
    {"add_variable", as_method(model_add_variable), kFast,
     "add_variable($self, name=None, vtype=None, lb=None, ub=None)\n--\n\n"},
    {"add_variables", as_method(model_add_variables), kFast,
     "add_variables($self, n, names=None, vtypes=None, lbs=None, ubs=None)\n--\n\n"},
    {"add_constraint", as_method(model_add_constraint), kFast,
     "add_constraint($self, vars, coeffs, constant, sense, rhs, name=None)\n--\n\n"},
    {"add_constraints", as_method(model_add_constraints), kFast,
     "add_constraints($self, fs_vars, fs_coeffs, fs_consts, senses, rhss, names=None)\n--\n\n"},
    {"set_objective", as_method(model_set_objective), kFast,
     "set_objective($self, vars, coeffs, constant, sense)\n--\n\n"},
    {"update", as_method(model_update), METH_NOARGS, "update($self)\n--\n\n"},
    {"optimize", as_method(model_optimize), METH_NOARGS, "optimize($self)\n--\n\n"},
    {"get_var_value", as_method(model_get_var_value), kFast, "get_var_value($self, var_id)\n--\n\n"},
    {"get_objective_value", as_method(model_get_objective_value), METH_NOARGS,
     "get_objective_value($self)\n--\n\n"},
    {"set_optimizer_attr", as_method(model_set_optimizer_attr), kFast,
     "set_optimizer_attr($self, attr, value)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot model_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "Model(name=None, dll_path=None, env=None)\n--\n\nPython adapter for the native COPT optimizer.")},
    {Py_tp_new, reinterpret_cast<void*>(model_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc_native<nax::copt::CoptOptimizer, kModelTypeName>)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse_native)},
    {Py_tp_methods, model_methods},
    {0, nullptr},
};

PyType_Spec model_spec = {
    .name = "Model",
    .basicsize = static_cast<int>(sizeof(ModelObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .slots = model_slots,
};

}  // namespace

PyObject* model_type() {
    static PyObject* type = nullptr;
    if (!type) type = create_builtins_type(&model_spec);
    return type;
}

}  // namespace quorlix
