/*
 * Matches the arguments of a Python call to the parameter slots of a Signature, setting a
 * TypeError when they do not fit. Both entry points fill slots by position, then by keyword
 * through bind_keyword, and let check_required look for gaps. Slots must be null on entry, since a
 * filled slot is how a repeated argument is noticed.
 */
#include "binder.hpp"

#include <string>

namespace quorlix {
namespace {

// With 1 required parameter of 2 and 3 arguments given, the text reads "takes from 1 to 2
// positional arguments but 3 were given".
bool too_many_positional(const Signature& s, Py_ssize_t given) {
    const char* verb = given == 1 ? "was" : "were";
    if (s.required == s.names.size())
        PyErr_Format(PyExc_TypeError, "%s takes %zu positional arguments but %zd %s given", s.owner,
                     s.names.size(), given, verb);
    else
        PyErr_Format(PyExc_TypeError, "%s takes from %zu to %zu positional arguments but %zd %s given", s.owner,
                     s.required, s.names.size(), given, verb);
    return false;
}

// Places one keyword argument; refuses an unknown or repeated name.
bool bind_keyword(const Signature& s, PyObject* keyword, PyObject* value, PyObject** out) {
    if (PyUnicode_Check(keyword)) {
        for (std::size_t i = 0; i < s.names.size(); ++i) {
            if (PyUnicode_CompareWithASCIIString(keyword, s.names[i]) != 0) continue;
            // Catches a parameter passed both by position and by keyword.
            if (out[i]) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", s.owner, s.names[i]);
                return false;
            }
            // The value is borrowed from the caller's array or dict, so the slot takes its own
            // reference.
            Py_INCREF(value);
            out[i] = value;
            return true;
        }
        PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", s.owner, keyword);
    } else {
        // %U above needs a str object; a key of another type is shown by its repr.
        PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument %R", s.owner, keyword);
    }
    return false;
}

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'".
bool check_required(const Signature& s, PyObject* const* out) {
    std::size_t missing = 0;
    for (std::size_t i = 0; i < s.required; ++i) missing += out[i] ? 0 : 1;
    if (missing == 0) return true;
    std::string list;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < s.required; ++i) {
        if (out[i]) continue;
        // For three missing names the separators are ", " and then ", and "; for two it is " and "
        // without a comma.
        if (listed > 0) list += missing == 2 ? " and " : (listed + 1 == missing ? ", and " : ", ");
        list += '\'';
        list += s.names[i];
        list += '\'';
        ++listed;
    }
    PyErr_Format(PyExc_TypeError, "%s missing %zu required positional %s: %s", s.owner, missing,
                 missing == 1 ? "argument" : "arguments", list.c_str());
    return false;
}

}  // namespace

bool bind_vectorcall(const Signature& s, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     PyObject** out) {
    // Checked before any slot is written, because `out` has just one slot per parameter.
    if (static_cast<std::size_t>(nargs) > s.names.size()) return too_many_positional(s, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) {
        Py_INCREF(args[i]);
        out[i] = args[i];
    }
    // Keyword values follow the positional ones in `args`: with nargs = 2 the first keyword's
    // value is args[2]. kwnames is null when no keywords were passed.
    const Py_ssize_t nkw = kwnames ? PyTuple_Size(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k)
        if (!bind_keyword(s, PyTuple_GetItem(kwnames, k), args[nargs + k], out)) return false;
    return check_required(s, out);
}

bool bind_tuple(const Signature& s, PyObject* args, PyObject* kwargs, PyObject** out) {
    const Py_ssize_t nargs = PyTuple_Size(args);
    // PyTuple_Size has set the error already; a negative count must not reach the unsigned cast
    // below.
    if (nargs < 0) return false;
    if (static_cast<std::size_t>(nargs) > s.names.size()) return too_many_positional(s, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) {
        PyObject* value = PyTuple_GetItem(args, i);
        Py_INCREF(value);
        out[i] = value;
    }
    if (kwargs) {
        Py_ssize_t position = 0;
        PyObject* keyword = nullptr;
        PyObject* value = nullptr;
        // PyDict_Next lends its references and needs the dict to keep its size during the walk.
        while (PyDict_Next(kwargs, &position, &keyword, &value))
            if (!bind_keyword(s, keyword, value, out)) return false;
    }
    // Runs last, since a keyword may fill a required slot that the positional arguments left
    // empty.
    return check_required(s, out);
}

}  // namespace quorlix
