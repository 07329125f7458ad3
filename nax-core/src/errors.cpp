/*
 * Turns a NaxError into its display text. The error is a variant, and a generic visitor picks the
 * wording by the type it holds, adding that type's own fields where the text has room for them.
 * OpError stores this text as its message when built from a NaxError, so new wording here shows
 * there too.
 */
#include "nax/core/errors.hpp"

#include <string>
#include <type_traits>

#include "nax/text/format.hpp"

namespace nax {

std::string display(const NaxError& error) {
    // The explicit std::string return type is needed because std::visit wants one result type,
    // while some branches return a string literal.
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            // Chosen at compile time: a type not named here reaches the last branch, which shows
            // its message without a prefix and does not compile if it has none.
            if constexpr (std::is_same_v<E, UnsupportedConstraint>)
                return std::string("Unsupported constraint: function=") + e.function + ", set=" + e.set;
            else if constexpr (std::is_same_v<E, AddConstraintNotAllowed>)
                return "Add constraint not allowed";
            else if constexpr (std::is_same_v<E, UnsupportedAttribute>)
                return "Unsupported attribute";
            else if constexpr (std::is_same_v<E, SetAttributeNotAllowed>)
                return "Setting attribute not allowed (read-only or derived)";
            else if constexpr (std::is_same_v<E, ScalarFunctionConstantNotZero>)
                return "Scalar function constant not zero: " + format_double(e.value);
            else if constexpr (std::is_same_v<E, InvalidInput>)
                return "Invalid input: " + e.message;
            else if constexpr (std::is_same_v<E, InvalidVariableIndex>)
                return "Invalid variable index: " + std::to_string(e.index);
            else if constexpr (std::is_same_v<E, InvalidName>)
                return "Invalid name: " + e.message;
            else if constexpr (std::is_same_v<E, BackendState>)
                return "Backend state error: " + e.message;
            else if constexpr (std::is_same_v<E, BackendProtocol>)
                return "Backend protocol error: " + e.message;
            else if constexpr (std::is_same_v<E, NativeCode>)
                return std::string(e.backend) + " error in " + e.context + ": code " + std::to_string(e.code);
            else
                return e.message;
        },
        error);
}

}  // namespace nax
