// The one error type of the modeling core and the result alias every fallible
// operation returns.
//
//   nax::Result<int> parse(...);
//   auto r = parse(...);
//   if (!r) return std::unexpected(std::move(r.error()));
//   std::string text = nax::display(r.error());
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace nax {

struct UnsupportedConstraint {
    const char* function;
    const char* set;
};
struct AddConstraintNotAllowed {};
struct UnsupportedAttribute {};
struct SetAttributeNotAllowed {};
struct ScalarFunctionConstantNotZero {
    double value;
};
struct InvalidInput {
    std::string message;
};
struct InvalidVariableIndex {
    std::uint64_t index;
};
struct InvalidName {
    std::string message;
};
struct BackendState {
    std::string message;
};
struct BackendProtocol {
    std::string message;
};
struct NativeCode {
    const char* backend;
    const char* context;
    std::int32_t code;
};
struct Other {
    std::string message;
};

// The alternatives stand in a fixed order; their index is part of the contract.
using NaxError = std::variant<UnsupportedConstraint, AddConstraintNotAllowed, UnsupportedAttribute,
                              SetAttributeNotAllowed, ScalarFunctionConstantNotZero, InvalidInput,
                              InvalidVariableIndex, InvalidName, BackendState, BackendProtocol,
                              NativeCode, Other>;

template <class T>
using Result = std::expected<T, NaxError>;
using Status = Result<void>;

// The user-visible text of an error: no prefix, suffix or newline beyond the
// alternative's own sentence.
[[nodiscard]] std::string display(const NaxError& error);

// Shorthand for the most common failure.
[[nodiscard]] inline std::unexpected<NaxError> invalid_input(std::string message) {
    return std::unexpected<NaxError>(InvalidInput{std::move(message)});
}

}  // namespace nax
