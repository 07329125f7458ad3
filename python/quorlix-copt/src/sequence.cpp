#include "sequence.hpp"

#include <bit>

#include "errors.hpp"

namespace quorlix {
namespace {

// The item type of a struct-module format with 8-byte items, if it is one we read.
bool parse_format(const char* format, NumericBuffer::Data& data) {
    if (!format) format = "B";  // no format means unsigned bytes
    if (*format == '@' || *format == '=' || (*format == '<' && std::endian::native == std::endian::little))
        ++format;
    if (format[0] == '\0' || format[1] != '\0') return false;
    switch (format[0]) {
    case 'd':
        data = NumericBuffer::Data::Float64;
        return true;
    case 'q':
    case 'l':
        data = NumericBuffer::Data::Int64;
        return true;
    default:
        return false;
    }
}

}  // namespace

bool check_list_argument(PyObject* object) noexcept {
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "a string cannot be converted into a list");
        return false;
    }
    if (!PySequence_Check(object)) return raise_not_instance(object, "Sequence");
    return true;
}

std::size_t length_hint(PyObject* object) noexcept {
    const Py_ssize_t size = PyObject_Size(object);
    if (size < 0) {
        PyErr_Clear();
        return 0;
    }
    return static_cast<std::size_t>(size);
}

NumericBuffer::~NumericBuffer() {
    if (held_) PyBuffer_Release(&view_);
}

bool NumericBuffer::open(PyObject* object) noexcept {
    // Only C types: a Python subclass may iterate differently from its buffer.
    if (PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_HEAPTYPE) return false;
    if (!PyObject_CheckBuffer(object)) return false;
    if (PyObject_GetBuffer(object, &view_, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) {
        PyErr_Clear();
        return false;
    }
    held_ = true;
    if (view_.ndim != 1 || view_.itemsize != 8 || !parse_format(view_.format, data_)) return false;
    size_ = static_cast<std::size_t>(view_.len / view_.itemsize);
    return true;
}

}  // namespace quorlix
