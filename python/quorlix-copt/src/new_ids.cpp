#include "new_ids.hpp"

#include <new>

namespace quorlix {
namespace {

// A new list of the ints first, ..., first + n - 1.
PyObject* consecutive_ints(std::uint64_t first, std::uint64_t n) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(n)));
    if (!list) return nullptr;
    for (std::uint64_t i = 0; i < n; ++i) {
        PyObject* item = PyLong_FromUnsignedLongLong(first + i);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

}  // namespace

void NewIds::ready(std::uint64_t first, std::uint64_t n) {
    switch (shape_) {
        case Shape::One: answer_ = Ref(PyLong_FromUnsignedLongLong(first)); break;
        case Shape::List: answer_ = Ref(consecutive_ints(first, n)); break;
        case Shape::Range:
            answer_ = Ref(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyRange_Type), "KK",
                                                static_cast<unsigned long long>(first),
                                                static_cast<unsigned long long>(first + n)));
            break;
    }
    // Both fail only for want of memory; the call's boundary raises MemoryError.
    if (!answer_) throw std::bad_alloc();
}

}  // namespace quorlix
