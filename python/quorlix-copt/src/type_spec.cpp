/*
 * Creates a heap type from a spec and makes it report `builtins` as its module, returning a new
 * reference.
 */
#include "type_spec.hpp"

namespace quorlix {

PyObject* create_builtins_type(PyType_Spec* spec) {
    Ref type(PyType_FromSpec(spec));
    if (!type) return nullptr;
    if (PyObject_SetAttrString(type.get(), "__module__", Ref(PyUnicode_FromString("builtins")).get()) != 0)
        return nullptr;
    return type.release();
}

}  // namespace quorlix
