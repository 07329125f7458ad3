// Binding call arguments to a fixed parameter list, for constructors (a tuple
// and a dict through tp_new) and for methods (METH_FASTCALL | METH_KEYWORDS),
// with the interpreter's TypeError texts. Bound values are held for the whole
// call (as new references, or as the caller's own for a plain positional
// call), then converted one by one.
//
//   constexpr const char* kNames[] = {"var_id"};
//   constexpr Signature kGetVarValue{"Model.get_var_value()", kNames, 1};
//   BoundArgs<1> args(kGetVarValue);
//   if (!args.bind(fast_args, nargs, kwnames)) return nullptr;
//   std::uint64_t index;
//   if (!args.convert(0, index)) return nullptr;   // adds the parameter's note
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "convert.hpp"
#include "errors.hpp"
#include "py.hpp"

namespace quorlix {

struct Signature {
    const char* owner;                    // "{Class}.{method}()"
    std::span<const char* const> names;   // in parameter order
    std::size_t required;                 // the first `required` parameters have no default
};

// Fill `out` (one slot per parameter, nullptr where nothing was passed) with
// new references; on failure the TypeError is set and the slots filled so far
// stay for the caller to release.
[[nodiscard]] bool bind_vectorcall(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames, PyObject** out);
[[nodiscard]] bool bind_tuple(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** out);

// Converts one argument by its parameter's kind; a refusal gets the parameter's note.
template <class Out>
[[nodiscard]] bool convert_parameter(const char* name, PyObject* object, Out&& out) {
    if (from_python(object, out)) return true;
    add_parameter_note(name);
    return false;
}

template <std::size_t N>
class BoundArgs {
public:
    explicit BoundArgs(const Signature& signature) : signature_(signature) {}
    BoundArgs(const BoundArgs&) = delete;
    BoundArgs& operator=(const BoundArgs&) = delete;
    ~BoundArgs() {
        if (borrowed_) return;
        for (PyObject* value : values_) Py_XDECREF(value);
    }

    [[nodiscard]] bool bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        // Positional arguments alone that fill at least the required parameters
        // cannot fail to bind, and the caller holds them for the whole call:
        // they are used as they are, the common call costing no reference counting.
        if (!kwnames && nargs >= static_cast<Py_ssize_t>(signature_.required) && nargs <= static_cast<Py_ssize_t>(N)) {
            std::copy_n(args, nargs, values_.begin());
            borrowed_ = true;
            return true;
        }
        return bind_vectorcall(signature_, args, nargs, kwnames, values_.data());
    }
    [[nodiscard]] bool bind(PyObject* args, PyObject* kwargs) {
        return bind_tuple(signature_, args, kwargs, values_.data());
    }

    // The bound object, or nullptr when the parameter was not passed.
    [[nodiscard]] PyObject* operator[](std::size_t i) const { return values_[i]; }

    // Converts parameter i by its kind; a refusal gets the parameter's note.
    template <class Out>
    [[nodiscard]] bool convert(std::size_t i, Out&& out) {
        return convert_parameter(signature_.names[i], values_[i], std::forward<Out>(out));
    }

private:
    const Signature& signature_;
    std::array<PyObject*, N> values_{};
    bool borrowed_ = false;  // values_ are the caller's references, not new ones
};

}  // namespace quorlix
