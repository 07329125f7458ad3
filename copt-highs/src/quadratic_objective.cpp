/*
 * Turns quadratic terms, given as row, column and value in any order, into a HiGHS Hessian and
 * passes it to the model. All terms are checked before HiGHS is touched, so a bad term leaves the
 * present objective in place. Terms that leave no entry are treated as a deletion. A separate
 * check refuses the quadratic models HiGHS cannot solve: those with integer columns and those
 * whose curvature is wrong for the direction of optimization.
 */
#include "quadratic_objective.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convexity.hpp"
#include "copt_abi/entry_points.h"
#include "text.hpp"

namespace copt_highs {
namespace {

struct Term {
    int col;  // the lower index: HiGHS's column of the lower triangle
    int row;
    double value;
};

Outcome<void> check_terms(const copt_prob_s& prob, int num, const int* rows, const int* cols, const double* values) {
    if (num < 0) return refuse(RetCode::invalid_argument, "the number of quadratic terms must not be negative");
    // With no terms the arrays may be null, since nothing reads them.
    if (num > 0 && (rows == nullptr || cols == nullptr || values == nullptr))
        return refuse(RetCode::null_argument, "an array of the quadratic terms is null");
    for (int k = 0; k < num; ++k) {
        for (const int index : {rows[k], cols[k]})
            if (index < 0 || index >= prob.num_cols)
                return refuse(RetCode::invalid_argument, numbered("quadratic term", k) + " names " +
                                                             numbered("column", index) + ", but the problem has " +
                                                             std::to_string(prob.num_cols) + " columns");
        // The isfinite test is needed for NaN, which compares false with the bound and would
        // otherwise pass.
        if (!std::isfinite(values[k]) || std::fabs(values[k]) >= NAX_COPT_INFINITY) {
            return refuse(RetCode::invalid_argument, numbered("quadratic term", k) + " has coefficient " +
                                                         number(values[k]) +
                                                         ": it must be finite and below 1e30 in magnitude");
        }
    }
    return {};
}

// HiGHS's Hessian of the terms: symmetric entries merged, each diagonal term doubled.
HighsHessian hessian_of(int num_cols, int num, const int* rows, const int* cols, const double* values) {
    std::vector<Term> terms;
    terms.reserve(static_cast<std::size_t>(num));
    for (int k = 0; k < num; ++k) {
        const int lo = std::min(rows[k], cols[k]);
        const int hi = std::max(rows[k], cols[k]);
        // HiGHS's objective has the form ½xᵀQx, so 3·x0² needs a diagonal entry of 6. An
        // off-diagonal coefficient stays as it is, because its one stored entry stands for two
        // symmetric ones that cancel the half.
        terms.push_back({lo, hi, lo == hi ? 2.0 * values[k] : values[k]});
    }
    // Sorting puts repeated positions side by side for merging and yields the column order that
    // the compressed storage needs.
    std::ranges::sort(terms, [](const Term& a, const Term& b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
    HighsHessian hessian;
    hessian.dim_ = num_cols;
    hessian.format_ = HessianFormat::kTriangular;
    hessian.start_.assign(static_cast<std::size_t>(num_cols) + 1, 0);
    for (std::size_t k = 0; k < terms.size();) {
        const Term& first = terms[k];
        double sum = 0.0;
        // This inner loop is what advances k; it takes at least one term, as `first` matches
        // itself. Terms (0, 1) with 2 and (1, 0) with 3 merge into one entry of 5.
        for (; k < terms.size() && terms[k].col == first.col && terms[k].row == first.row; ++k) sum += terms[k].value;
        if (sum == 0.0) continue;  // cancelled out
        hessian.index_.push_back(first.row);
        hessian.value_.push_back(sum);
        // Counts the entries of each column, one slot to the right, until the loop below adds them
        // up. Counts of 2, 0 and 1 for three columns are held as 0, 2, 0, 1 and become the starts
        // 0, 2, 2, 3.
        ++hessian.start_[static_cast<std::size_t>(first.col) + 1];
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(num_cols); ++j) hessian.start_[j + 1] += hessian.start_[j];
    return hessian;
}

}  // namespace

Outcome<void> set_quadratic_objective(copt_prob_s& prob, int num, const int* rows, const int* cols,
                                      const double* values) {
    if (auto checked = check_terms(prob, num, rows, cols, values); !checked) return checked;
    HighsHessian hessian = hessian_of(prob.num_cols, num, rows, cols, values);
    // No terms, or only terms that cancelled out, remove any earlier quadratic part.
    if (hessian.index_.empty()) return delete_quadratic_objective(prob);
    if (prob.highs.passHessian(std::move(hessian)) == HighsStatus::kError)
        return refuse(RetCode::solver_failure, "HiGHS refused the quadratic objective");
    return {};
}

Outcome<void> delete_quadratic_objective(copt_prob_s& prob) {
    // Without a quadratic part there is nothing to change, and HiGHS keeps its basis.
    if (!has_quadratic_objective(prob)) return {};
    // A default Hessian has dimension 0, which HiGHS takes as no quadratic part.
    if (prob.highs.passHessian(HighsHessian()) == HighsStatus::kError)
        return refuse(RetCode::solver_failure, "HiGHS could not remove the quadratic objective");
    return {};
}

// Asks the model HiGHS holds, so there is no flag of our own to keep in step.
bool has_quadratic_objective(const copt_prob_s& prob) noexcept { return prob.highs.getModel().isQp(); }

Outcome<void> check_quadratic_solvable(const copt_prob_s& prob) {
    if (!has_quadratic_objective(prob)) return {};
    if (prob.num_integer_cols > 0)
        return refuse(RetCode::not_supported,
                      "the model has a quadratic objective and integer columns: HiGHS does not solve mixed-integer "
                      "quadratic problems");
    const bool maximize = prob.highs.getLp().sense_ == ObjSense::kMaximize;
    // Maximizing needs a concave objective, so the curvature is checked with the sign -1.0 instead
    // of 1.0.
    const CurvatureVerdict verdict = check_curvature(prob.highs.getModel().hessian_, maximize ? -1.0 : 1.0);
    switch (verdict.kind) {
        case CurvatureVerdict::Kind::convex: return {};
        case CurvatureVerdict::Kind::not_convex:
            return refuse(RetCode::not_supported,
                          std::string("the quadratic objective is not ") + (maximize ? "concave" : "convex") +
                              " (its matrix is not " + (maximize ? "negative" : "positive") +
                              " semidefinite, found at " + numbered("column", verdict.column) +
                              "): HiGHS solves convex quadratic problems only");
        // In this case verdict.column carries the number of columns in the block, not a column
        // index.
        case CurvatureVerdict::Kind::block_too_large:
            return refuse(RetCode::not_supported,
                          "the quadratic objective links " + std::to_string(verdict.column) +
                              " columns in one block; the runtime checks convexity of blocks of at most " +
                              std::to_string(kMaxDenseBlock) + " columns");
    }
    return {};
}

}  // namespace copt_highs
