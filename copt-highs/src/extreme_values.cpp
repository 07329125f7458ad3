#include "extreme_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace copt_highs {
namespace {

// HiGHS's own defaults of large_matrix_value and of infinite_bound and infinite_cost.
constexpr double kLargeMatrixValue = 1e15;
constexpr double kLargeBoundOrCost = 1e20;

double largest_finite(const std::vector<double>& values) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (const double v : values) {
        const double magnitude = std::fabs(v);  // NaN compares false below, as infinity does
        if (magnitude < kInfinity && magnitude > largest) largest = magnitude;
    }
    return largest;
}

}  // namespace

LargestValues largest_values(const HighsLp& lp) noexcept {
    return {.matrix = largest_finite(lp.a_matrix_.value_),
            .cost = largest_finite(lp.col_cost_),
            .bound = std::max({largest_finite(lp.col_lower_), largest_finite(lp.col_upper_),
                               largest_finite(lp.row_lower_), largest_finite(lp.row_upper_)})};
}

bool beyond_highs_defaults(const LargestValues& largest) noexcept {
    return largest.matrix >= kLargeMatrixValue || largest.cost >= kLargeBoundOrCost ||
           largest.bound >= kLargeBoundOrCost;
}

bool too_far_apart_for_a_warm_start(const LargestValues& largest, const HighsOptions& options) noexcept {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    return largest.matrix >= 1.0 / options.dual_feasibility_tolerance ||
           largest.cost >= options.dual_feasibility_tolerance / eps ||
           largest.bound >= options.primal_feasibility_tolerance / eps;
}

bool integer_column_with_a_far_bound(const HighsLp& lp) noexcept {
    constexpr double kFarBound = 1e6;
    for (std::size_t j = 0; j < lp.integrality_.size(); ++j) {
        if (lp.integrality_[j] != HighsVarType::kInteger) continue;
        for (const double bound : {lp.col_lower_[j], lp.col_upper_[j]})
            if (std::isfinite(bound) && std::fabs(bound) >= kFarBound) return true;
    }
    return false;
}

}  // namespace copt_highs
