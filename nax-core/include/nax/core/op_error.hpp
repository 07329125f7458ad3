// The error of the operations beyond the described ones: the kind of failure,
// which a caller answers in its own way (the module raises one Python exception
// per kind), and the text to show. A NaxError converts to it with its display
// text and the kind Refused, so that a described error passes through unchanged.
//
//   nax::OpStatus set_bound(std::uint64_t var) {
//       if (var >= count) return std::unexpected(nax::OpError{nax::ErrorKind::OutOfRange, "..."});
//       return copt_call(...);   // a nax::Status: its error becomes Refused
//   }
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "nax/core/errors.hpp"

namespace nax {

enum class ErrorKind : std::uint8_t {
    Refused,      // the model or the solver refused: a NaxError's text
    OutOfRange,   // an id at or past the end of the model's variables or constraints
    WrongLength,  // a list without one entry per item it belongs to
    CannotWrite,  // the library could not write a file
    CannotOpen,   // the library could not open a file: `system_error` and `file` say which and why
    Duplicate,    // an id listed twice where each may appear once
};

struct OpError {
    OpError(ErrorKind kind, std::string message, const char* parameter = nullptr)
        : kind(kind), message(std::move(message)), parameter(parameter) {}
    // Implicit, so that a Status or Result returns as it is.
    OpError(const NaxError& error) : kind(ErrorKind::Refused), message(display(error)) {}

    ErrorKind kind;
    std::string message;
    // The argument the error is about, where one is (a string literal); the
    // module notes it as it notes a failed conversion.
    const char* parameter = nullptr;
    // CannotOpen: the system's error number (errno), 0 when the library left none, and the file.
    int system_error = 0;
    std::string file;
};

template <class T>
using OpResult = std::expected<T, OpError>;
using OpStatus = OpResult<void>;

}  // namespace nax
