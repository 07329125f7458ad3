// COPT_ComputeIIS and the four IIS membership getters.
//
// An irreducible infeasible subsystem is a set of column bounds and row sides
// that admits no point, while dropping any one of them admits one. HiGHS finds
// it for LPs (Highs::getIis): its default strategy only looks for a single
// infeasible row or bound and answers "success" with an empty set otherwise,
// so the runtime asks for the elastic filter followed by the deletion filter
// (iis_strategy FromLp + Irreducible) and keeps the answer only when HiGHS
// reports it irreducible. The search runs on a copy of the constraints with
// the objective left out, so the problem keeps its solution and basis and a
// quadratic objective is no obstacle. A model with integer columns is refused
// (not_supported): HiGHS's IIS of a MIP's relaxation need not explain the MIP.
//
// The answer holds while the constraints and bounds stay those it was found
// for ("HasIIS" is then 1 for an infeasible model): a change to them, or a new
// column or row, retires it; an objective change keeps it.
#pragma once

#include <vector>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// The last COPT_ComputeIIS: the constraints it was computed for (costs and
// names left out) and, per column and row, whether each side is a member.
struct IisRecord {
    HighsLp constraints;
    bool infeasible = false;
    std::vector<char> col_lower, col_upper, row_lower, row_upper;
};

enum class IisSide { col_lower, col_upper, row_lower, row_upper };

// COPT_ComputeIIS: a feasible model succeeds with "HasIIS" 0.
[[nodiscard]] Outcome<void> compute_iis(copt_prob_s& prob);

// Attribute "HasIIS".
[[nodiscard]] bool has_iis(const copt_prob_s& prob);

// COPT_GetColLowerIIS and the others: 1 or 0 for each listed column or row.
[[nodiscard]] Outcome<void> get_iis_membership(const copt_prob_s& prob, IisSide side, int num, const int* list,
                                               int* members);

}  // namespace copt_highs
