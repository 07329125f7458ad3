/*
 * Turns native messages and errors into pending Python exceptions. The raising functions return
 * nullptr or false, so a caller can return their result directly; add_parameter_note instead
 * extends an exception that is already pending.
 */
#include "errors.hpp"

#include <string>

namespace quorlix {

PyObject* raise_text(PyObject* type, std::string_view message) noexcept {
    // With "replace", bytes that are not UTF-8 become replacement characters instead of raising a
    // decoding error in place of the message. If the text cannot be made at all, that failure
    // stays pending.
    Ref text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) PyErr_SetObject(type, text.get());
    return nullptr;
}

PyObject* to_py_runtime_error(nax::NaxError error) noexcept {
    return guarded([&]() -> PyObject* { return raise_text(PyExc_RuntimeError, nax::display(error)); });
}

PyObject* raise_internal_failure(std::string_view message) noexcept {
    // Process-wide, like the classes: created once and never released.
    static PyObject* internal_failure = nullptr;
    if (!internal_failure) {
        // Derived from BaseException, so a plain "except Exception" in Python code does not catch
        // it.
        internal_failure = PyErr_NewExceptionWithDoc(
            "quorlix_copt.InternalFailure",
            "An internal failure of quorlix_copt, or an object used on a thread other than its creator's.",
            PyExc_BaseException, nullptr);
        if (!internal_failure) return nullptr;
    }
    return raise_text(internal_failure, message);
}

void add_parameter_note(const char* parameter) noexcept {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Takes the exception out of the interpreter, so that add_note is not called with an error
    // pending.
    PyErr_Fetch(&type, &value, &traceback);
    if (!type) return;
    // The value may still be a bare message or missing; add_note needs a real exception instance.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value) {
        Ref note(PyUnicode_FromFormat("while processing '%s'", parameter));
        Ref added(note ? PyObject_CallMethod(value, "add_note", "O", note.get()) : nullptr);
        // The note is optional: if it cannot be added, that second error is dropped and the
        // original one is restored below.
        if (!added) PyErr_Clear();
        if (traceback) PyException_SetTraceback(value, traceback);
    }
    PyErr_Restore(type, value, traceback);
}

bool raise_not_instance(PyObject* object, const char* expected) noexcept {
    // Handled apart because the general text would name the type, NoneType, rather than the value.
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%s'", expected);
        return false;
    }
    Ref name(PyType_GetQualName(Py_TYPE(object)));
    if (name) PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s'", name.get(), expected);
    return false;
}

}  // namespace quorlix
