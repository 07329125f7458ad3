// Scalar functions of the variables. Terms keep the caller's order; nothing is
// merged, dropped or checked here: the consumers check what they need.
#pragma once

#include <cstdint>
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

}  // namespace nax
