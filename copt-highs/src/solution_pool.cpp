/*
 * Relies on the list staying sorted best first: the last entry is the one to beat when full and
 * the one dropped on overflow.
 */
#include "solution_pool.hpp"

#include <algorithm>
#include <cmath>

namespace copt_highs {

void SolutionPool::offer(double objective, std::span<const double> values, bool maximize, double tolerance) {
    const auto better = [maximize](double a, double b) { return maximize ? a > b : a < b; };
    if (solutions_.size() == kCapacity && !better(objective, solutions_.back().objective)) return;
    const auto same = [&](const Solution& kept) {
        return std::ranges::equal(kept.values, values,
                                  [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; });
    };
    // A near-duplicate is dropped even when its objective is better.
    if (std::ranges::any_of(solutions_, same)) return;
    // Finds the first strictly worse entry: when minimizing, 5 offered to 3, 5, 7 lands before the
    // 7.
    const auto at =
        std::ranges::find_if(solutions_, [&](const Solution& kept) { return better(objective, kept.objective); });
    solutions_.insert(at, Solution{objective, std::vector<double>(values.begin(), values.end())});
    if (solutions_.size() > kCapacity) solutions_.pop_back();
}

}  // namespace copt_highs
