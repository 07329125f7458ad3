// The module quorlix_copt: multi-phase initialization whose one execution step
// adds the classes Env and Model, lists them in __all__, makes the class of
// the callback's context (not one of the module's names), and sets __version__
// (the package version, passed in by the build as QUORLIX_VERSION).
#include <exception>
#include <new>

#include "callback_context_type.hpp"
#include "env_type.hpp"
#include "errors.hpp"
#include "model_type.hpp"
#include "py.hpp"
#include "solve_control.hpp"

namespace quorlix {
namespace {

// Adds the class under `name` and appends the name to __all__, creating the list on first use.
int add_class(PyObject* module, const char* name, PyObject* type) {
    if (!type || PyModule_AddObjectRef(module, name, type) < 0) return -1;
    Ref all(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
        PyErr_Clear();
        all = Ref(PyList_New(0));
        if (!all || PyModule_AddObjectRef(module, "__all__", all.get()) < 0) return -1;
    }
    Ref text(PyUnicode_FromString(name));
    return text ? PyList_Append(all.get(), text.get()) : -1;
}

int exec_module(PyObject* module) noexcept {
    try {
        if (add_class(module, "Env", env_type()) < 0) return -1;
        if (add_class(module, "Model", model_type()) < 0) return -1;
        if (!callback_context_type()) return -1;  // made here, so that no callback has to; not one of the names
        if (init_solve_control() < 0) return -1;
        return PyModule_AddStringConstant(module, "__version__", QUORLIX_VERSION);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return -1;
    } catch (const std::exception& e) {
        raise_internal_failure(e.what());
        return -1;
    }
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {0, nullptr},
};

PyModuleDef module_def = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "quorlix_copt",
    .m_doc = "",
    .m_size = 0,
    .m_methods = nullptr,
    .m_slots = module_slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace
}  // namespace quorlix

PyMODINIT_FUNC PyInit_quorlix_copt() { return PyModuleDef_Init(&quorlix::module_def); }
