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

bool any_at_least(const std::vector<double>& values, double limit) {
    return std::ranges::any_of(values, [limit](double v) { return std::isfinite(v) && std::fabs(v) >= limit; });
}

}  // namespace

bool beyond_highs_defaults(const HighsLp& lp) noexcept {
    return any_at_least(lp.a_matrix_.value_, kLargeMatrixValue) || any_at_least(lp.col_cost_, kLargeBoundOrCost) ||
           any_at_least(lp.col_lower_, kLargeBoundOrCost) || any_at_least(lp.col_upper_, kLargeBoundOrCost) ||
           any_at_least(lp.row_lower_, kLargeBoundOrCost) || any_at_least(lp.row_upper_, kLargeBoundOrCost);
}

bool too_far_apart_for_a_warm_start(const HighsLp& lp, const HighsOptions& options) noexcept {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const double bound_limit = options.primal_feasibility_tolerance / eps;
    return any_at_least(lp.a_matrix_.value_, 1.0 / options.dual_feasibility_tolerance) ||
           any_at_least(lp.col_cost_, options.dual_feasibility_tolerance / eps) ||
           any_at_least(lp.col_lower_, bound_limit) || any_at_least(lp.col_upper_, bound_limit) ||
           any_at_least(lp.row_lower_, bound_limit) || any_at_least(lp.row_upper_, bound_limit);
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
