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
    answer_ = Ref(shape_ == Shape::One ? PyLong_FromUnsignedLongLong(first) : consecutive_ints(first, n));
    // Both fail only for want of memory; the call's boundary raises MemoryError.
    if (!answer_) throw std::bad_alloc();
}

}  // namespace quorlix
