// The layout shared by Env and Model objects: the Python header, the thread and
// access state, and one native value that the object owns, constructed in place
// once the interpreter has allocated the object.
//
//   PyObject* self = wrap_native(type, std::move(optimizer));  // or nullptr, value destroyed
//   NativeObject<CoptOptimizer>::from(self).value()
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "access.hpp"
#include "errors.hpp"
#include "py.hpp"

namespace quorlix {

template <class T>
struct NativeObject {
    PyObject_HEAD
    AccessState access;
    alignas(T) unsigned char storage[sizeof(T)];

    [[nodiscard]] static NativeObject& from(PyObject* self) { return *reinterpret_cast<NativeObject*>(self); }
    [[nodiscard]] T& value() { return *std::launder(reinterpret_cast<T*>(storage)); }
};

// A new object of `type` bound to the calling thread, taking `value` over. When
// the interpreter cannot allocate it, nullptr is returned and `value` stays
// with the caller, who destroys it.
template <class T>
[[nodiscard]] PyObject* wrap_native(PyTypeObject* type, T&& value) {
    static_assert(!std::is_lvalue_reference_v<T>, "the object takes the value over");
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    if (!self) return nullptr;
    auto& object = NativeObject<T>::from(self);
    object.access = new_access_state();
    new (object.storage) T(std::move(value));
    return self;
}

// The objects hold no Python references; only their heap type is visited.
inline int traverse_native(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    return 0;
}

// Release: on the creating thread the native value is destroyed; on another the
// native objects are left allocated and the fault is reported as unraisable.
template <class T, const char* TypeName>
void dealloc_native(PyObject* self) {
    PyObject_GC_UnTrack(self);
    auto& object = NativeObject<T>::from(self);
    if (on_owner_thread(object.access)) {
        object.value().~T();
    } else {
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_Format(PyExc_RuntimeError, "%s is unsendable, but is being dropped on another thread", TypeName);
        PyErr_WriteUnraisable(nullptr);
        PyErr_Restore(type, value, traceback);
    }
    PyTypeObject* tp = Py_TYPE(self);
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
    free(self);
    Py_DECREF(tp);
}

}  // namespace quorlix
