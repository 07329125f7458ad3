// Argument types of variable creation and the two helpers every adapter uses:
// the length check with its fixed message, and the flat form of a function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nax/core/errors.hpp"
#include "nax/core/functions.hpp"

namespace nax {

// One base text for a whole batch: item i is named "{base}_{i}".
struct SingleName {
    std::string base;
};
using NameList = std::vector<std::string>;
using NameType = std::variant<SingleName, NameList>;

// One value for every variable of a batch.
struct ScalarBound {
    double value;
};
using BoundList = std::vector<double>;
using BoundsType = std::variant<ScalarBound, BoundList>;

struct LinearScalarFunction {
    std::vector<std::uint64_t> variables;
    std::vector<double> coefficients;
    double constant = 0.0;
};

// Fails with InvalidInput "{label} has length {actual}, expected {expected}".
[[nodiscard]] Status ensure_len(std::uint64_t actual, std::uint64_t expected, std::string_view label);

[[nodiscard]] LinearScalarFunction scalar_function_to_linear(const ScalarFunctionType& function);

}  // namespace nax
