// COPT_SetQuadObj, COPT_DelQuadObj and what a solve needs of the quadratic part.
//
// COPT's quadratic part is exactly sum q[k] * x[row[k]] * x[col[k]]; HiGHS's
// is (1/2) x'Hx with H symmetric, given as its lower triangle column-wise. So
// H's diagonal entry (j, j) is twice the sum of the q on (j, j), and its entry
// (i, j) below the diagonal the sum of the q on (i, j) and on (j, i). The
// Hessian lives in HiGHS, which then writes it to MPS (QUADOBJ) and LP files,
// counts it in the objective value, drops or renumbers it with its columns.
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// COPT_SetQuadObj: replaces the quadratic part. Every index must name a column
// and every value be finite and below 1e30 in magnitude; checked before HiGHS is touched.
[[nodiscard]] Outcome<void> set_quadratic_objective(copt_prob_s& prob, int num, const int* rows, const int* cols,
                                                    const double* values);

// COPT_DelQuadObj: the objective becomes linear.
[[nodiscard]] Outcome<void> delete_quadratic_objective(copt_prob_s& prob);

// Attribute "HasQObj".
[[nodiscard]] bool has_quadratic_objective(const copt_prob_s& prob) noexcept;

// Before a solve: a quadratic objective needs continuous columns only and
// must be convex for its sense (convexity.hpp); not_supported otherwise.
[[nodiscard]] Outcome<void> check_quadratic_solvable(const copt_prob_s& prob);

}  // namespace copt_highs
