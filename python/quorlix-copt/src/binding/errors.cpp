/*
 * Turns native failures into Python exceptions. All functions here work on one shared state, the
 * interpreter's pending exception: the raising functions set it, the note functions take it out,
 * extend it and put it back, and drop_try_error clears it. A note therefore has to come after the
 * raise, as in raise_error. The calls need the interpreter's lock, since they create objects and
 * touch that state.
 */
#include "errors.hpp"

#include <string>
#include <system_error>

namespace quorlix {

PyObject* raise_text(PyObject* type, std::string_view message) noexcept {
    // If decoding fails, its own exception stays pending, so the caller's null return is still
    // backed by an error.
    Ref text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) PyErr_SetObject(type, text.get());
    return nullptr;
}

PyObject* exception_of(nax::ErrorKind kind) noexcept {
    switch (kind) {
        case nax::ErrorKind::Refused:
            return PyExc_RuntimeError;
        case nax::ErrorKind::OutOfRange:
            return PyExc_IndexError;
        case nax::ErrorKind::WrongLength:
            return PyExc_ValueError;
        case nax::ErrorKind::CannotWrite:
            // errno stays None: COPT reports a code of its own, not the system's.
            return PyExc_OSError;
        case nax::ErrorKind::CannotOpen:
            return PyExc_OSError;
        case nax::ErrorKind::Duplicate:
            return PyExc_ValueError;
    }
    // Reached only for a value that is none of the enumerators above.
    return PyExc_RuntimeError;
}

PyObject* to_py_runtime_error(nax::NaxError error) noexcept {
    return guarded([&]() -> PyObject* { return raise_text(exception_of(nax::ErrorKind::Refused), nax::display(error)); });
}

namespace {

// OSError(errno, strerror, filename), as open() raises it: the errno picks the
// subclass (FileNotFoundError, PermissionError, ...).
void raise_system_error(int system_error, const std::string& file) noexcept {
    // Building the message string may throw, which would terminate the process in a noexcept
    // function; guarded turns that into a Python exception.
    guarded([&]() -> PyObject* {
        const std::string reason = std::generic_category().message(system_error);
        Ref number(PyLong_FromLong(system_error));
        // Each step runs only if the one before succeeded, so the first failure stays pending and
        // no further object is built on top of it.
        Ref text(number ? PyUnicode_DecodeUTF8(reason.data(), static_cast<Py_ssize_t>(reason.size()), "replace")
                        : nullptr);
        Ref filename(text ? PyUnicode_DecodeUTF8(file.data(), static_cast<Py_ssize_t>(file.size()), "replace")
                          : nullptr);
        Ref error(filename ? PyObject_CallFunctionObjArgs(PyExc_OSError, number.get(), text.get(), filename.get(),
                                                          nullptr)
                           : nullptr);
        // The type is read from the instance because calling OSError with an errno may return a
        // subclass; ENOENT, for example, gives FileNotFoundError.
        if (error) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
        return nullptr;
    });
}

}  // namespace

PyObject* raise_error(const nax::OpError& error) noexcept {
    // Without an errno there is nothing to choose a subclass by, so a CannotOpen error falls
    // through to a plain OSError carrying its message.
    if (error.kind == nax::ErrorKind::CannotOpen && error.system_error != 0)
        raise_system_error(error.system_error, error.file);
    else
        raise_text(exception_of(error.kind), error.message);
    if (error.parameter) add_parameter_note(error.parameter);
    return nullptr;
}

bool drop_try_error() noexcept {
    // PyErr_ExceptionMatches may only be called with an exception pending, hence the first test;
    // with none pending the function simply returns true.
    if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_Exception)) return false;
    PyErr_Clear();
    return true;
}

PyObject* raise_internal_failure(std::string_view message) noexcept {
    // Process-wide, like the classes: created once and never released.
    static PyObject* internal_failure = nullptr;
    if (!internal_failure) {
        internal_failure = PyErr_NewExceptionWithDoc(
            "quorlix_copt.InternalFailure",
            "An internal failure of quorlix_copt, or an object used on a thread other than its creator's.",
            PyExc_BaseException, nullptr);
        // The pointer stays null after a failed creation, whose error is left pending, and the
        // next call tries again.
        if (!internal_failure) return nullptr;
    }
    return raise_text(internal_failure, message);
}

namespace {

// Calls the pending exception's add_note with the text that make_note returns
// (a new reference), made only once no exception is pending.
template <class MakeNote>
void add_note_made_by(MakeNote make_note) noexcept {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Fetching clears the indicator and hands over three references, which PyErr_Restore takes
    // back below, so none is released here.
    PyErr_Fetch(&type, &value, &traceback);
    if (!type) return;
    // The fetched value may be null or a bare argument, and add_note needs a real exception
    // instance.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value) {
        Ref note(make_note());
        Ref added(note ? PyObject_CallMethod(value, "add_note", "O", note.get()) : nullptr);
        // This also covers Python before 3.11, where exceptions have no add_note.
        if (!added) PyErr_Clear();
        // Normalizing does not attach the traceback to the instance.
        if (traceback) PyException_SetTraceback(value, traceback);
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace

void add_note(std::string_view note) noexcept {
    add_note_made_by(
        [&] { return PyUnicode_DecodeUTF8(note.data(), static_cast<Py_ssize_t>(note.size()), "replace"); });
}

void add_parameter_note(const char* parameter) noexcept {
    add_note_made_by([&] { return PyUnicode_FromFormat("while processing '%s'", parameter); });
}

bool raise_not_instance(PyObject* object, const char* expected) noexcept {
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%s'", expected);
        return false;
    }
    Ref name(PyType_GetQualName(Py_TYPE(object)));
    // If the type's name cannot be obtained, that error stays pending instead of the TypeError.
    if (name) PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s'", name.get(), expected);
    return false;
}

}  // namespace quorlix
