#include "model_type.hpp"

#include <vector>

#include "binder.hpp"
#include "env_type.hpp"
#include "errors.hpp"
#include "heap_type.hpp"
#include "interrupter.hpp"
#include "library.hpp"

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

// The method table, made once from the groups' declarations and kept for the
// life of the process, like the class.
PyMethodDef* model_methods() {
    static std::vector<PyMethodDef> table = [] {
        std::vector<PyMethodDef> methods;
        for (const auto group : {model::variable_methods(), model::constraint_methods(),
                                 model::csr_constraint_methods(), model::solve_methods(), model::async_solve_methods(),
                                 model::solution_methods(), model::change_methods(), model::read_back_methods(),
                                 model::deletion_methods(), model::quadratic_methods(), model::iis_methods(),
                                 model::callback_methods()})
            methods.insert(methods.end(), group.begin(), group.end());
        methods.push_back({nullptr, nullptr, 0, nullptr});
        return methods;
    }();
    return table.data();
}

// The log callback, the solve's callback and the exception it raised are the
// Python references a Model holds: visited and cleared, so that a cycle
// through them (model -> callback -> model) is collected.
int model_traverse(PyObject* self, visitproc visit, void* arg) {
    ModelObject& model = ModelObject::from(self);
    Py_VISIT(model.log.callback);
    Py_VISIT(model.callback.callable);
    if (const int visited = model.callback.raised.visit(visit, arg); visited != 0) return visited;
    return traverse_native(self, visit, arg);
}

int model_clear(PyObject* self) {
    ModelObject& model = ModelObject::from(self);
    Py_CLEAR(model.log.callback);
    Py_CLEAR(model.callback.callable);
    model.callback.raised.clear();
    return 0;
}

// The model's interrupters stop finding it before its optimizer goes.
void model_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    model_clear(self);
    forget_solve_slot(&ModelObject::from(self).value());
    dealloc_native<nax::copt::CoptOptimizer, kModelTypeName>(self);
}

PyType_Slot model_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "Model(name=None, dll_path=None, env=None)\n--\n\nPython adapter for the native COPT optimizer.")},
    {Py_tp_new, reinterpret_cast<void*>(model_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(model_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(model_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(model_clear)},
    {Py_tp_methods, nullptr},  // model_methods(), filled in when the class is made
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
    if (!type) {
        for (PyType_Slot& slot : model_slots)
            if (slot.slot == Py_tp_methods) slot.pfunc = model_methods();
        type = create_builtins_type(&model_spec);
    }
    return type;
}

}  // namespace quorlix
