#include "model_type.hpp"

#include "binder.hpp"
#include "env_type.hpp"
#include "errors.hpp"
#include "heap_type.hpp"
#include "library.hpp"
#include "method_glue.hpp"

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
        if (!bound.convert(0, name) || !bound.convert(1, dll_path) || !bound.convert(2, env)) return nullptr;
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

using Glue = MethodGlue<nax::copt::CoptOptimizer, kModelTypeName, "Model">;
using enum AccessKind;

// Every method of Model: name, access, implementation, parameter names.
PyMethodDef model_methods[] = {
    Glue::method<"add_variable", Exclusive, model::add_variable, "name", "vtype", "lb", "ub">(),
    Glue::method<"add_variables", Exclusive, model::add_variables, "n", "names", "vtypes", "lbs", "ubs">(),
    Glue::method<"add_constraint", Exclusive, model::add_constraint, "vars", "coeffs", "constant", "sense", "rhs",
                 "name">(),
    Glue::method<"add_constraints", Exclusive, model::add_constraints, "fs_vars", "fs_coeffs", "fs_consts",
                 "senses", "rhss", "names">(),
    Glue::method<"set_objective", Exclusive, model::set_objective, "vars", "coeffs", "constant", "sense">(),
    Glue::method<"update", Exclusive, model::update>(),
    Glue::method<"optimize", Exclusive, model::optimize>(),
    Glue::method<"get_var_value", Shared, model::get_var_value, "var_id">(),
    Glue::method<"get_objective_value", Shared, model::get_objective_value>(),
    Glue::method<"set_optimizer_attr", Exclusive, model::set_optimizer_attr, "attr", "value">(),
    Glue::method<"get_var_values", Shared, model::get_var_values, "var_ids">(),
    Glue::method<"get_reduced_costs", Shared, model::get_reduced_costs, "var_ids">(),
    Glue::method<"get_reduced_cost", Shared, model::get_reduced_cost, "var_id">(),
    Glue::method<"get_constraint_duals", Shared, model::get_constraint_duals, "con_ids">(),
    Glue::method<"get_constraint_dual", Shared, model::get_constraint_dual, "con_id">(),
    Glue::method<"get_constraint_values", Shared, model::get_constraint_values, "con_ids">(),
    Glue::method<"get_constraint_value", Shared, model::get_constraint_value, "con_id">(),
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
