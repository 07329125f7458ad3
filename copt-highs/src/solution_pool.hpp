// The solution pool of the last MIP solve: distinct feasible solutions, best
// first, at most kCapacity of them (the best ones seen).
//
// Filled during the solve from the solutions the search accepts, and
// completed after it with the solution the solve reports: with a mip_solution
// callback every candidate it accepts, else HiGHS's improving solutions; and
// the feasible solutions handed in (callbacks.hpp).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace copt_highs {

class SolutionPool {
public:
    static constexpr std::size_t kCapacity = 10;

    void clear() noexcept { solutions_.clear(); }

    // Keeps the solution unless the pool holds one with every value within
    // `tolerance` of it, or is full of better ones. `maximize`: the larger
    // objective is the better one; of equal objectives the older stays first.
    void offer(double objective, std::span<const double> values, bool maximize, double tolerance);

    [[nodiscard]] std::size_t size() const noexcept { return solutions_.size(); }
    [[nodiscard]] double objective(std::size_t k) const noexcept { return solutions_[k].objective; }
    [[nodiscard]] const std::vector<double>& values(std::size_t k) const noexcept { return solutions_[k].values; }

private:
    struct Solution {
        double objective;
        std::vector<double> values;
    };
    std::vector<Solution> solutions_;
};

}  // namespace copt_highs
