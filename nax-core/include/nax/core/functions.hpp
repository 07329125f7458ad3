// Scalar functions of the variables. Terms keep the caller's order; nothing is
// merged, dropped or checked here: the consumers check what they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace nax {

struct LinearTerm {
    std::uint64_t variable;
    double coefficient;
};

// One variable with coefficient 1 and constant 0.
struct VariableFunction {
    std::uint64_t variable;
};

struct LinearFunction {
    std::vector<LinearTerm> terms;
    double constant = 0.0;
};

using ScalarFunctionType = std::variant<VariableFunction, LinearFunction>;

// Many linear functions in a few buffers instead of one allocation per
// function: function i has the variables and coefficients [ends[i - 1], ends[i])
// (from 0 for the first) and the constant constants[i]; it means what
// LinearFunction{those terms, constants[i]} means. This is the layout a solver
// takes its rows in, so the coefficients can reach it without a copy, and an
// index takes 8 bytes instead of a 16-byte term.
struct LinearFunctionArrays {
    std::vector<std::uint64_t> variables;
    std::vector<double> coefficients;
    std::vector<std::size_t> ends;
    std::vector<double> constants;

    [[nodiscard]] std::size_t size() const { return ends.size(); }
    [[nodiscard]] std::size_t begin_of(std::size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
};

}  // namespace nax
