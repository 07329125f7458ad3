/*
 * Raises the length errors of arguments that must match each other; equal lengths leave the Python
 * error state untouched.
 */
#include "length_checks.hpp"

#include "errors.hpp"
#include "py.hpp"

namespace quorlix {

bool refuse_shape(const char* parameter, std::string_view message) noexcept {
    raise_text(exception_of(nax::ErrorKind::WrongLength), message);
    // Has to follow the raise, since the note is attached to the pending exception.
    add_parameter_note(parameter);
    return false;
}

bool ensure_length(std::size_t actual, std::size_t expected, const char* label, bool noted) noexcept {
    if (actual == expected) return true;
    PyErr_Format(exception_of(nax::ErrorKind::WrongLength), "%s has length %zu, expected %zu", label, actual, expected);
    if (noted) add_parameter_note(label);
    return false;
}

}  // namespace quorlix
