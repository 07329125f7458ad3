// How failures become Python exceptions. Every function that raises returns
// nullptr (or false) so that callers can write `return raise_...(...)`.
#pragma once

#include <exception>
#include <new>
#include <string_view>

#include "nax/core/errors.hpp"
#include "nax/core/op_error.hpp"
#include "py.hpp"

namespace quorlix {

// The Python exception of each kind of error (errors.cpp holds the one table):
// Refused RuntimeError, OutOfRange IndexError, WrongLength ValueError,
// CannotWrite OSError, CannotOpen OSError (with the system's errno, strerror
// and the file when the error carries an errno, as open() raises it),
// Duplicate ValueError.
[[nodiscard]] PyObject* exception_of(nax::ErrorKind kind) noexcept;

// RuntimeError with the error's display text; the error is consumed.
PyObject* to_py_runtime_error(nax::NaxError error) noexcept;

// The exception of the error's kind, with its text, noted with its parameter when it names one.
PyObject* raise_error(const nax::OpError& error) noexcept;

// Drops the pending error of a failed try and returns true. An exception that
// is not an Exception (a KeyboardInterrupt, a SystemExit) is no verdict on the
// value: it stays pending and false is returned, so that it is never lost.
[[nodiscard]] bool drop_try_error() noexcept;

// Sets `type` with a UTF-8 message (invalid bytes replaced, NUL bytes kept).
PyObject* raise_text(PyObject* type, std::string_view message) noexcept;

// The module's internal-failure exception, quorlix_copt.InternalFailure, derived
// directly from BaseException and created on first use.
PyObject* raise_internal_failure(std::string_view message) noexcept;

// Adds a note (UTF-8, invalid bytes replaced) to the pending exception through
// its add_note method; a failing add_note is ignored and the exception kept as is.
void add_note(std::string_view note) noexcept;

// add_note of "while processing '{parameter}'".
void add_parameter_note(const char* parameter) noexcept;

// TypeError "'{type}' object is not an instance of '{expected}'", or
// "'None' is not an instance of '{expected}'" for None.
bool raise_not_instance(PyObject* object, const char* expected) noexcept;

// Runs one call from Python; a C++ exception that escapes it is raised instead
// of crossing into the interpreter: std::bad_alloc as MemoryError (the adapter
// changes nothing before its last allocation), anything else as the
// internal-failure exception.
template <class Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        raise_internal_failure(e.what());
    } catch (...) {
        raise_internal_failure("unknown internal failure");
    }
    return {};
}

}  // namespace quorlix
