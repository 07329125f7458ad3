// Python arguments to native values, one overload of from_python per parameter
// kind. Each returns false with the Python error set when the object is refused;
// the binder adds the parameter's note.
//
//   double rhs;
//   if (!from_python(object, rhs)) return nullptr;
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nax/core/functions.hpp"
#include "py.hpp"

namespace quorlix {

// float: whatever float() accepts; NaN and the infinities pass unchanged.
[[nodiscard]] bool from_python(PyObject* object, double& out) noexcept;
// index: an int (or __index__) from 0 to 2**64 - 1. index_from_python is the
// general case, for any object.
[[nodiscard]] bool index_from_python(PyObject* object, std::uint64_t& out) noexcept;
[[nodiscard]] inline bool from_python(PyObject* object, std::uint64_t& out) noexcept {
    // An exact int, by far the usual argument, is read in place; the interpreter
    // raises its own OverflowError for a negative or too large one.
    if (!Py_IS_TYPE(object, &PyLong_Type)) {
        // Through a local, so that `out` never has its address taken and may stay in a register.
        std::uint64_t index = 0;
        if (!index_from_python(object, index)) return false;
        out = index;
        return true;
    }
    const unsigned long long value = PyLong_AsUnsignedLongLong(object);
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = value;
    return true;
}
// 32-bit integer: an int (or __index__) from -2**31 to 2**31 - 1.
[[nodiscard]] bool from_python(PyObject* object, std::int32_t& out) noexcept;
// character: a str of exactly one code point.
[[nodiscard]] bool from_python(PyObject* object, char32_t& out) noexcept;
// text: a str, as UTF-8.
[[nodiscard]] bool from_python(PyObject* object, std::string& out);

// optional path: None (or nothing passed) is absent; a str, or an os.PathLike
// whose __fspath__ returns a str, is taken as text. Everything else, bytes and
// bytes paths included, is refused as a non-str.
struct OptionalPathText {
    std::optional<std::string>& text;
};
[[nodiscard]] bool from_python(PyObject* object, OptionalPathText out);

// path: as an optional path, but None is refused as a non-str.
struct PathText {
    std::string text;
};
[[nodiscard]] bool from_python(PyObject* object, PathText& out);

// path or None: as an optional path, for a parameter that must be passed.
struct PathOrNone {
    std::optional<std::string> text;
};
[[nodiscard]] bool from_python(PyObject* object, PathOrNone& out);

// Lists: any sequence but a str, item by item in iteration order.
[[nodiscard]] bool from_python(PyObject* object, std::vector<double>& out);
[[nodiscard]] bool from_python(PyObject* object, std::vector<std::uint64_t>& out);
[[nodiscard]] bool from_python(PyObject* object, std::vector<char32_t>& out);
[[nodiscard]] bool from_python(PyObject* object, std::vector<std::string>& out);

// A list of indices read straight into the variables of a function's terms;
// the coefficients are filled in once their own list is converted.
struct TermVariables {
    std::vector<nax::LinearTerm> terms;
};
[[nodiscard]] bool from_python(PyObject* object, TermVariables& out);

// A list of lists of indices read into one flat array: row i's variables are
// variables[ends[i-1], ends[i]), so a batch costs no allocation per row.
struct BatchVariables {
    std::vector<std::uint64_t> variables;
    std::vector<std::size_t> ends;
};
[[nodiscard]] bool from_python(PyObject* object, BatchVariables& out);

// any object: the object itself, unconverted and borrowed for the call.
[[nodiscard]] inline bool from_python(PyObject* object, PyObject*& out) noexcept {
    out = object;
    return true;
}

// A list of lists of floats, kept flat: row i is values[ends[i-1], ends[i]).
struct RaggedDoubles {
    std::vector<double> values;
    std::vector<std::size_t> ends;

    [[nodiscard]] std::size_t rows() const { return ends.size(); }
    [[nodiscard]] std::size_t row_begin(std::size_t row) const { return row == 0 ? 0 : ends[row - 1]; }
    [[nodiscard]] std::size_t row_size(std::size_t row) const { return ends[row] - row_begin(row); }
};
[[nodiscard]] bool from_python(PyObject* object, RaggedDoubles& out);

// optional K: None, or an argument not passed at all (nullptr), is absent.
template <class T>
[[nodiscard]] bool from_python(PyObject* object, std::optional<T>& out) {
    if (!object || object == Py_None) {
        out.reset();
        return true;
    }
    T value{};
    if (!from_python(object, value)) return false;
    out.emplace(std::move(value));
    return true;
}

}  // namespace quorlix
