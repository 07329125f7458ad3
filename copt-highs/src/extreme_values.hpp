// Models that hold values beyond what HiGHS is built for, and the solves that
// must not start from an earlier basis (solve.cpp).
//
// HiGHS takes matrix entries of 1e15 and more, and bounds and costs of 1e20 and
// more, as infinite by default; the runtime raises those limits to COPT's
// infinity (1e30) so that every value below it stays finite, and parts of
// HiGHS are not ready for such values.
#pragma once

#include <concepts>
#include <cstddef>
#include <span>
#include <vector>

#include "Highs.h"

namespace copt_highs {

// The largest finite magnitudes among the model's matrix entries, costs and
// bounds (of columns and rows), 0 where there is none: one pass over each array.
struct LargestValues {
    double matrix = 0.0;
    double cost = 0.0;
    double bound = 0.0;
};
[[nodiscard]] LargestValues largest_values(const HighsLp& lp) noexcept;

// One array of the model's values that a change replaces at listed indices: the part of the
// largest values it counts in, the array as HiGHS holds it, and the new values in the indices' order.
struct Replaced {
    double LargestValues::* part;
    const std::vector<double>& held;
    const double* handed;
};

// The largest values of a problem, kept from one solve to the next so that a
// re-solve after a few changes does not scan the whole model again (a few
// percent of a warm re-solve of a large LP). A change of single values that
// HiGHS already holds reports each value as it was and as it is (`changed`, or
// `hand_over` around the change): one beyond the kept largest raises it, and one
// that was the largest and is now smaller makes the kept values stale. Any other change to the model
// (columns or rows added or deleted, types, a model read, rows added during a
// solve) calls `forget`, and the next solve scans again; so do counts of
// columns, rows or entries other than the scanned ones, should a change slip
// by. So every solve decides on exactly the values a full scan gives.
class KeptLargestValues {
public:
    // The model's largest values: the kept ones while they are known, else a scan.
    [[nodiscard]] LargestValues of(const HighsLp& lp) noexcept;
    // One value of `part` was `before` and HiGHS now holds `after` in its place (or is handed it:
    // a caller that reports before the change forgets when HiGHS then holds another value).
    void changed(double LargestValues::* part, double before, double after) noexcept;
    // The counts after a change that `changed` reported value by value.
    void recount(const HighsLp& lp) noexcept;
    void forget() noexcept { known_ = false; }
    // Hands new values to HiGHS with `change` (one of its change calls, returning its status) at
    // `indices`, each listed once. Each replaced value is reported as HiGHS holds it and as it is
    // handed over before the change, so the values before need no copy; the kept values forget
    // when HiGHS refuses or throws, or then holds other values than those handed over (it takes a
    // bound or cost beyond its infinite_bound or infinite_cost as infinite).
    template <class Change, std::same_as<Replaced>... Values>
    HighsStatus hand_over(std::span<const int> indices, Change change, const Values&... replaced) {
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const auto at = static_cast<std::size_t>(indices[k]);
            (changed(replaced.part, replaced.held[at], replaced.handed[k]), ...);
        }
        HighsStatus status = HighsStatus::kError;
        try {
            status = change();
        } catch (...) {
            forget();
            throw;
        }
        if (status == HighsStatus::kError) {
            forget();
            return status;
        }
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const auto at = static_cast<std::size_t>(indices[k]);
            if (((replaced.held[at] != replaced.handed[k]) || ...)) {
                forget();
                break;
            }
        }
        return status;
    }

private:
    LargestValues kept_;
    bool known_ = false;
    HighsInt num_col_ = 0;
    HighsInt num_row_ = 0;
    std::size_t num_values_ = 0;
};

// True when a finite matrix entry is 1e15 or more in magnitude, or a finite
// bound or cost 1e20 or more: HiGHS's own defaults take those as infinite.
[[nodiscard]] bool beyond_highs_defaults(const LargestValues& largest) noexcept;

// True when the model's values are too far apart for HiGHS's simplex to start
// from an earlier basis (which skips presolve): a matrix entry of at least
// 1 / dual tolerance in magnitude (a unit cost's dual infeasibility then fits
// within the tolerance), or a cost or bound so large that its own rounding
// error exceeds the dual or primal tolerance. Started from a basis, the
// simplex then stops at optima that presolve shows are not there, or ends in
// numerical trouble where a fresh solve concludes.
[[nodiscard]] bool too_far_apart_for_a_warm_start(const LargestValues& largest, const HighsOptions& options) noexcept;

// True when an integer column has a finite bound of 1e6 or more in magnitude.
// When presolve merges two duplicate columns, its postsolve steps through the
// integer one's values one at a time from such a bound, with no time limit:
// that takes longer than any solve may (from 2^53 on, where a step of 1 no
// longer moves, it never ends).
[[nodiscard]] bool integer_column_with_a_far_bound(const HighsLp& lp) noexcept;

}  // namespace copt_highs
