// Reading the solution pool of the last solve (solution_pool.hpp): attribute
// "PoolSols", COPT_GetPoolObjVal and COPT_GetPoolSolution. A change to the
// model empties it, as it drops the solve's result.
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

[[nodiscard]] int pool_size(const copt_prob_s& prob) noexcept;

// Solution `k` (0 is the best).
[[nodiscard]] Outcome<double> pool_objective(const copt_prob_s& prob, int k);

// The values of the `count` columns in `cols` (null: columns 0 to count - 1) of solution `k`.
[[nodiscard]] Outcome<void> pool_solution(const copt_prob_s& prob, int k, int count, const int* cols, double* values);

}  // namespace copt_highs
