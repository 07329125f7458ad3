/*
 * Sets the Python error for a refused access.
 */
#include "access.hpp"

#include <string>

#include "errors.hpp"

namespace quorlix {

bool raise_sent_to_another_thread(const char* type_name) noexcept {
    return guarded([&] {
        raise_internal_failure(std::string(type_name) + " is unsendable, but sent to another thread");
        return false;
    });
}

// Returns the empty optional, so a caller can set the error and return in one statement.
std::optional<Access> Access::refuse(const char* message) noexcept {
    PyErr_SetString(PyExc_RuntimeError, message);
    return std::nullopt;
}

}  // namespace quorlix
