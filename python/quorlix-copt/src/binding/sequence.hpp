// Walking a list argument. The items are taken exactly as iterating the object
// would give them; exact lists and tuples are read by index, and a C-contiguous
// 1-D buffer of 8-byte floats or integers from a C type or array.array can be
// read in one typed pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "py.hpp"

namespace quorlix {

// Exact lists and tuples: sequences whose items are read by index, never buffers.
[[nodiscard]] inline bool is_exact_list_or_tuple(PyObject* object) noexcept {
    return Py_IS_TYPE(object, &PyList_Type) || Py_IS_TYPE(object, &PyTuple_Type);
}

// Refuses a str (or subclass) and any object that is not a sequence, with the
// TypeErrors of list arguments.
[[nodiscard]] bool check_list_argument(PyObject* object) noexcept;

// array.array, the one heap type whose buffer holds exactly what it iterates.
[[nodiscard]] bool is_array_type(PyTypeObject* type);

// The object's length in `hint`, used only to size the result; 0 when it has
// none (an Exception from asking is discarded). False, with it pending, when
// asking raised a KeyboardInterrupt or another non-Exception.
[[nodiscard]] bool length_hint(PyObject* object, std::size_t& hint) noexcept;

// What try_borrowed made of an item: taken, refused (with the Python error set),
// or left to each, which may run Python code.
enum class Borrowed { Taken, Refused, Left };

// Calls try_borrowed(item), and each(item) where it leaves the item, for the
// items in iteration order, stopping at the first refusal; the caller keeps the
// sequence alive.
//
// Exact lists and tuples are read by index. try_borrowed runs no Python code, so
// it uses the item borrowed. each may: for it the item is held while it runs and
// a list's size is re-read after it, as the list's iterator would (the code may
// change the list). Other sequences are iterated, every item going to each.
template <class TryBorrowed, class Each>
[[nodiscard]] bool for_each_item_borrowing(PyObject* sequence, TryBorrowed&& try_borrowed, Each&& each) {
    if (PyList_CheckExact(sequence)) {
        Py_ssize_t size = PyList_Size(sequence);
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PyList_GetItem(sequence, i);
            const Borrowed borrowed = try_borrowed(item);
            if (borrowed == Borrowed::Taken) continue;
            if (borrowed == Borrowed::Refused) return false;
            Ref held = Ref::borrow(item);
            if (!each(item)) return false;
            size = PyList_Size(sequence);
        }
        return true;
    }
    if (PyTuple_CheckExact(sequence)) {
        // A tuple cannot change and keeps its items for as long as it lives.
        const Py_ssize_t size = PyTuple_Size(sequence);
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PyTuple_GetItem(sequence, i);
            const Borrowed borrowed = try_borrowed(item);
            if (borrowed == Borrowed::Refused || (borrowed == Borrowed::Left && !each(item))) return false;
        }
        return true;
    }
    Ref iterator(PyObject_GetIter(sequence));
    if (!iterator) return false;
    while (Ref item = Ref(PyIter_Next(iterator.get()))) {
        if (!each(item.get())) return false;
    }
    return !PyErr_Occurred();
}

// The same where inert(item) names the items that each takes without running
// any Python code: those are used borrowed. (Written out rather than through
// for_each_item_borrowing, which the compiler does not fold as well: this is
// the loop of every list argument.)
template <class Inert, class Each>
[[nodiscard]] bool for_each_item(PyObject* sequence, Inert&& inert, Each&& each) {
    if (PyList_CheckExact(sequence)) {
        Py_ssize_t size = PyList_Size(sequence);
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PyList_GetItem(sequence, i);
            if (inert(item)) {
                if (!each(item)) return false;
                continue;
            }
            Ref held = Ref::borrow(item);
            if (!each(item)) return false;
            size = PyList_Size(sequence);
        }
        return true;
    }
    if (PyTuple_CheckExact(sequence)) {
        const Py_ssize_t size = PyTuple_Size(sequence);
        for (Py_ssize_t i = 0; i < size; ++i)
            if (!each(PyTuple_GetItem(sequence, i))) return false;
        return true;
    }
    return for_each_item_borrowing(sequence, [](PyObject*) { return Borrowed::Left; }, each);
}

// The same where any item may run Python code.
template <class Each>
[[nodiscard]] bool for_each_item(PyObject* sequence, Each&& each) {
    return for_each_item(sequence, [](PyObject*) { return false; }, std::forward<Each>(each));
}

// The typed data of a buffer that iterates as Python floats or ints of the same
// values: numpy arrays, array.array and memoryview with float64 or int64 items.
class NumericBuffer {
public:
    enum class Data { Float64, Int64 };

    NumericBuffer() = default;
    NumericBuffer(const NumericBuffer&) = delete;
    NumericBuffer& operator=(const NumericBuffer&) = delete;
    ~NumericBuffer();

    // False, with no error pending, when the object offers no such buffer.
    [[nodiscard]] bool open(PyObject* object) noexcept;

    [[nodiscard]] Data data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] double float64(std::size_t i) const { return load<double>(i); }
    [[nodiscard]] std::int64_t int64(std::size_t i) const { return load<std::int64_t>(i); }

private:
    template <class T>
    T load(std::size_t i) const {
        T value;  // exported data need not be aligned
        std::memcpy(&value, static_cast<const char*>(view_.buf) + i * sizeof(T), sizeof(T));
        return value;
    }

    Py_buffer view_{};
    bool held_ = false;
    Data data_ = Data::Float64;
    std::size_t size_ = 0;
};

}  // namespace quorlix
