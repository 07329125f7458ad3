/*
 * Scans an LP for the largest finite magnitudes of its matrix entries, costs and bounds, and
 * judges from them whether the values are too extreme for certain solves. KeptLargestValues holds
 * the result between solves: of scans only when the kept values are unknown or the model's counts
 * differ from the recorded ones, while changed adjusts them value by value or marks them unknown.
 */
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

// |v| when finite, else 0 (NaN too): what a value adds to a largest finite magnitude.
double finite_magnitude(double v) noexcept {
    const double magnitude = std::fabs(v);
    return magnitude < std::numeric_limits<double>::infinity() ? magnitude : 0.0;
}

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

LargestValues KeptLargestValues::of(const HighsLp& lp) noexcept {
    if (!known_ || num_col_ != lp.num_col_ || num_row_ != lp.num_row_ || num_values_ != lp.a_matrix_.value_.size()) {
        kept_ = largest_values(lp);
        known_ = true;
        // Records the sizes just scanned, which the next call compares before it reuses the kept
        // values.
        recount(lp);
    }
    return kept_;
}

// With a kept largest of 8, replacing 3 by 9 raises it to 9, replacing 8 by 5 makes it unknown,
// and replacing 3 by 5 changes nothing.
void KeptLargestValues::changed(double LargestValues::* part, double before, double after) noexcept {
    if (!known_) return;
    double& largest = kept_.*part;
    const double was = finite_magnitude(before);
    const double now = finite_magnitude(after);
    if (now > largest)
        largest = now;
    else if (was == largest && now < was)
        known_ = false;  // another value may now be the largest
}

void KeptLargestValues::recount(const HighsLp& lp) noexcept {
    num_col_ = lp.num_col_;
    num_row_ = lp.num_row_;
    num_values_ = lp.a_matrix_.value_.size();
}

bool beyond_highs_defaults(const LargestValues& largest) noexcept {
    return largest.matrix >= kLargeMatrixValue || largest.cost >= kLargeBoundOrCost ||
           largest.bound >= kLargeBoundOrCost;
}

bool too_far_apart_for_a_warm_start(const LargestValues& largest, const HighsOptions& options) noexcept {
    // With both tolerances at 1e-7, the limits are 1e7 for a matrix entry and about 4.5e8 for a
    // cost or bound.
    constexpr double eps = std::numeric_limits<double>::epsilon();
    return largest.matrix >= 1.0 / options.dual_feasibility_tolerance ||
           largest.cost >= options.dual_feasibility_tolerance / eps ||
           largest.bound >= options.primal_feasibility_tolerance / eps;
}

bool integer_column_with_a_far_bound(const HighsLp& lp) noexcept {
    constexpr double kFarBound = 1e6;
    // integrality_ may be empty, as in a pure LP, and the answer is then false; otherwise it is
    // indexed like the bounds.
    for (std::size_t j = 0; j < lp.integrality_.size(); ++j) {
        if (lp.integrality_[j] != HighsVarType::kInteger) continue;
        for (const double bound : {lp.col_lower_[j], lp.col_upper_[j]})
            if (std::isfinite(bound) && std::fabs(bound) >= kFarBound) return true;
    }
    return false;
}

}  // namespace copt_highs
