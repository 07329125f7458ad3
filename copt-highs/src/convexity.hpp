// Whether a quadratic objective is convex for its sense: HiGHS's QP solver
// needs a positive semidefinite Hessian to minimize (negative semidefinite to
// maximize), yet refuses only a wrong-signed diagonal and reports an
// indefinite QP "optimal" at a point that is no optimum. So the runtime checks
// the whole matrix before each QP solve.
//
// The Hessian splits into blocks of columns linked by off-diagonal entries;
// each block is factored densely (Cholesky of H + tol * I, tol relative to the
// block's largest entry), so a sum of squares of a few columns each costs
// little, and a block of more than kMaxDenseBlock columns is not checked.
#pragma once

#include <optional>

#include "Highs.h"

namespace copt_highs {

inline constexpr int kMaxDenseBlock = 5000;

struct CurvatureVerdict {
    enum class Kind { convex, not_convex, block_too_large } kind;
    int column = -1;  // not_convex: a column where the factorization failed; block_too_large: the block's size
};

// `sign` is 1 to minimize, -1 to maximize. The Hessian is HiGHS's: the lower
// triangle, column-wise, of the symmetric matrix H of the objective's (1/2) x'Hx.
[[nodiscard]] CurvatureVerdict check_curvature(const HighsHessian& hessian, double sign);

}  // namespace copt_highs
