/*
 * Words the length mismatch as an InvalidInput error and flattens either function form into
 * parallel variable and coefficient lists plus a constant.
 */
#include "nax/solver_api/utils.hpp"

#include <string>
#include <type_traits>

namespace nax {

// Two IDs where one is due give "returned variable IDs has length 2, expected 1".
Status ensure_len(std::uint64_t actual, std::uint64_t expected, std::string_view label) {
    if (actual == expected) return {};
    std::string message(label);
    message += " has length ";
    message += std::to_string(actual);
    message += ", expected ";
    message += std::to_string(expected);
    return invalid_input(std::move(message));
}

LinearScalarFunction scalar_function_to_linear(const ScalarFunctionType& function) {
    LinearScalarFunction out;
    // A lone variable 4 becomes variables {4}, coefficients {1.0} and constant 0.0.
    if (const auto* v = std::get_if<VariableFunction>(&function)) {
        out.variables.push_back(v->variable);
        out.coefficients.push_back(1.0);
        return out;
    }
    const auto& linear = std::get<LinearFunction>(function);
    out.variables.reserve(linear.terms.size());
    out.coefficients.reserve(linear.terms.size());
    // Terms keep their order, and repeated variables are not merged.
    for (const LinearTerm& term : linear.terms) {
        out.variables.push_back(term.variable);
        out.coefficients.push_back(term.coefficient);
    }
    out.constant = linear.constant;
    return out;
}

}  // namespace nax
