/*
 * Builds the function and the set of a linear constraint from converted Python arguments; an empty
 * optional means that a Python error is pending.
 */
#include "constraint_terms.hpp"

#include "length_checks.hpp"

namespace quorlix {

std::optional<nax::ScalarSetType> scalar_set(char32_t sense, double rhs) {
    switch (sense) {
    case U'<':
        return nax::AtMost{rhs};
    case U'=':
        return nax::Equal{rhs};
    case U'>':
        return nax::AtLeast{rhs};
    default:
        PyErr_Format(PyExc_ValueError, "invalid sense character: %c", static_cast<int>(sense));
        return std::nullopt;
    }
}

std::optional<nax::LinearFunction> linear_function(TermVariables vars, const std::vector<double>& coeffs,
                                                   double constant, const char* label) {
    // Guards the loop below, which reads coeffs at the position of each term. With both lists
    // empty the function is just the constant.
    if (!ensure_length(coeffs.size(), vars.terms.size(), label, false)) return std::nullopt;
    // vars is the callee's own copy, so the coefficients are written into its terms, which are
    // then moved out.
    for (std::size_t k = 0; k < vars.terms.size(); ++k) vars.terms[k].coefficient = coeffs[k];
    return nax::LinearFunction{std::move(vars.terms), constant};
}

}  // namespace quorlix
