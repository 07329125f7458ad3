// Solving, the status of the last solve, and reading its solution.
//
// Status values follow COPT's numbering where COPT has one:
//   0 not solved since the last change    1 optimal
//   2 infeasible                          3 unbounded
//   4 infeasible or unbounded             5 numerical trouble
//   6 node or solution limit              7 iteration limit
//   8 time limit                          9 stopped without a conclusion
//  10 interrupted                        11 memory limit
//  12 objective bound or target reached
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// Before HiGHS solves anything on the calling thread with the problem's
// "threads" option: the thread's worker pool made to fit it.
void fit_worker_pool(const copt_prob_s& prob);

// COPT_Solve: runs HiGHS, with its log on standard output when "Logging" is 1.
[[nodiscard]] Outcome<void> solve(copt_prob_s& prob);

// The status value of the last solve (table above).
[[nodiscard]] int solve_status(const copt_prob_s& prob) noexcept;

// True exactly when a primal feasible solution is at hand.
[[nodiscard]] bool has_solution(const copt_prob_s& prob) noexcept;

// The objective value of that solution.
[[nodiscard]] double solution_objective(const copt_prob_s& prob) noexcept;

// COPT_GetSolution: one value per column.
[[nodiscard]] Outcome<void> get_solution(const copt_prob_s& prob, double* values);

// COPT_GetLpSolution: values, row activities, row duals and reduced costs;
// any of the last three may be null. Nothing is written unless all asked for
// are available.
[[nodiscard]] Outcome<void> get_lp_solution(const copt_prob_s& prob, double* values, double* slack,
                                            double* row_dual, double* reduced_cost);

}  // namespace copt_highs
