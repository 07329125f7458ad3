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

// array.array: a heap type, yet its buffer holds exactly what it iterates. An
// array exists only once its module is loaded, so the type is looked up in the
// loaded modules (importing would run import hooks) and kept once found; it must
// be immutable, as only a type defined in C is.
bool is_array_type(PyTypeObject* type) {
    static PyObject* array_type = nullptr;
    if (!array_type) {
        Ref name(PyUnicode_InternFromString("array"));
        Ref module(name ? PyImport_GetModule(name.get()) : nullptr);
        Ref found(module ? PyObject_GetAttrString(module.get(), "array") : nullptr);
        if (!found || !PyType_Check(found.get()) ||
            !(PyType_GetFlags(reinterpret_cast<PyTypeObject*>(found.get())) & Py_TPFLAGS_IMMUTABLETYPE)) {
            PyErr_Clear();
            return false;
        }
        array_type = found.release();  // process-wide, like the module's classes
    }
    return reinterpret_cast<PyObject*>(type) == array_type;
}

bool check_list_argument(PyObject* object) noexcept {
    if (is_exact_list_or_tuple(object)) return true;  // the common case, without calls
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "a string cannot be converted into a list");
        return false;
    }
    if (!PySequence_Check(object)) return raise_not_instance(object, "Sequence");
    return true;
}

bool length_hint(PyObject* object, std::size_t& hint) noexcept {
    const Py_ssize_t size = PyObject_Size(object);
    hint = size < 0 ? 0 : static_cast<std::size_t>(size);
    return size >= 0 || drop_try_error();
}

NumericBuffer::~NumericBuffer() {
    if (held_) PyBuffer_Release(&view_);
}

bool NumericBuffer::open(PyObject* object) noexcept {
    if (!PyObject_CheckBuffer(object)) return false;
    // Only C types: a Python subclass may iterate differently from its buffer.
    if ((PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_HEAPTYPE) && !is_array_type(Py_TYPE(object))) return false;
    if (PyObject_GetBuffer(object, &view_, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) {
        (void)drop_try_error();  // a KeyboardInterrupt stays pending for the caller
        return false;
    }
    held_ = true;
    if (view_.ndim != 1 || view_.itemsize != 8 || !parse_format(view_.format, data_)) return false;
    size_ = static_cast<std::size_t>(view_.len / view_.itemsize);
    return true;
}

}  // namespace quorlix
