/*
 * Validates column data before it goes to the solver: NaN in a list, crossed bounds and unusable
 * objective coefficients. The two list checks first make one pass without an early exit to learn
 * whether anything is wrong. The bound check walks the list again only after a failure, to find
 * the column to name.
 */
#include "column_checks.hpp"

#include <cmath>
#include <string>

#include "copt_abi/entry_points.h"
#include "nax/text/format.hpp"

namespace nax::copt {

Status check_no_nan(std::span<const double> values, const char* label) {
    bool any_nan = false;
    for (const double value : values) any_nan |= std::isnan(value);  // one vectorized pass
    if (!any_nan) return {};
    return invalid_input(std::string(label) + " cannot contain NaN, got NaN");
}

Status check_bound_order(std::uint64_t first, std::uint64_t n, const double* lower, const double* upper) {
    if (!lower && !upper) return {};
    bool ordered = true;
    // A missing side takes its default, so an upper bound of -1 without lower bounds fails against
    // 0. NaN on either side also fails, as its comparisons are false.
    for (std::uint64_t i = 0; i < n; ++i) ordered &= (lower ? lower[i] : 0.0) <= (upper ? upper[i] : HUGE_VAL);
    if (ordered) return {};
    for (std::uint64_t i = 0; i < n; ++i) {
        const double lo = lower ? lower[i] : 0.0;
        const double up = upper ? upper[i] : HUGE_VAL;
        if (lo <= up) continue;
        std::string message = "variable " + std::to_string(first + i) + " has lower bound ";
        append_double(message, lo);
        message += " greater than upper bound ";
        append_double(message, up);
        return invalid_input(std::move(message));
    }
    return {};
}

Status check_objective_coefficient(double value) {
    // Catches NaN and infinities first, so that the magnitude test below sees finite values and a
    // cost such as 1e31 gets its own message.
    if (!std::isfinite(value)) {
        std::string message = "objective coefficient must be finite, got ";
        append_double(message, value);
        return invalid_input(std::move(message));
    }
    if (std::fabs(value) < NAX_COPT_INFINITY) return {};
    std::string message = "objective coefficient must be below 1e30 in magnitude, got ";
    append_double(message, value);
    return invalid_input(std::move(message));
}

}  // namespace nax::copt
