#include "heap_type.hpp"

namespace quorlix {
namespace {

// PyType_FromSpec warns (DeprecationWarning) about a bare name, which would fail
// the import under -W error; the module is set right after, so the warning is
// silenced for that one call.
PyObject* from_spec_without_module_warning(PyType_Spec* spec) {
    Ref warnings(PyImport_ImportModule("warnings"));
    if (!warnings) return nullptr;
    Ref guard(PyObject_CallMethod(warnings.get(), "catch_warnings", nullptr));
    if (!guard) return nullptr;
    Ref entered(PyObject_CallMethod(guard.get(), "__enter__", nullptr));
    if (!entered) return nullptr;
    Ref ignored(PyObject_CallMethod(warnings.get(), "simplefilter", "sO", "ignore", PyExc_DeprecationWarning));
    Ref type(ignored ? PyType_FromSpec(spec) : nullptr);
    PyObject *error_type = nullptr, *error = nullptr, *traceback = nullptr;
    PyErr_Fetch(&error_type, &error, &traceback);
    Ref exited(PyObject_CallMethod(guard.get(), "__exit__", "OOO", Py_None, Py_None, Py_None));
    if (error_type) {
        PyErr_Restore(error_type, error, traceback);  // the first failure is the one to report
        return nullptr;
    }
    return exited ? type.release() : nullptr;
}

}  // namespace

PyObject* create_builtins_type(PyType_Spec* spec) {
    Ref type(from_spec_without_module_warning(spec));
    if (!type) return nullptr;
    Ref module(PyUnicode_FromString("builtins"));
    if (!module || PyObject_SetAttrString(type.get(), "__module__", module.get()) != 0) return nullptr;
    return type.release();
}

}  // namespace quorlix
