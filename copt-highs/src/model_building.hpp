// Building the model: columns, rows and the objective.
//
// Every argument is checked before HiGHS is touched, so a refused call leaves
// the problem as it was. A batch of columns reaches HiGHS in one call,
// integrality included, a large batch of rows in slices (row_slices.hpp); their
// names stay with the runtime (copt_prob_s).
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// COPT's infinity and everything beyond it is HiGHS's infinity; every value below it is finite.
[[nodiscard]] double to_highs_bound(double bound);

// A lower bound of +infinity (1e30 or more) or an upper bound of -infinity
// admits no value, and HiGHS cannot hold it: refused, naming `kind` and `index`
// ("column 3 has lower bound inf: ..."). NaN passes; the callers refuse it first.
[[nodiscard]] Outcome<void> check_lower_bound_reachable(const char* kind, long long index, double lower);
[[nodiscard]] Outcome<void> check_upper_bound_reachable(const char* kind, long long index, double upper);

// The failure of a HiGHS call that refused checked input: "HiGHS refused the {what}".
[[nodiscard]] Failure highs_refused(const char* what);

// HiGHS's type of a COPT column type ('B' is an integer column within [0, 1]).
[[nodiscard]] Outcome<HighsVarType> column_type(int index, char type);

// COPT_AddCols. Null objective: 0; null bounds: [0, +inf); null types: 'C'.
[[nodiscard]] Outcome<void> add_columns(copt_prob_s& prob, int count, const double* objective, const int* begins,
                                        const int* counts, const int* rows, const double* values, const char* types,
                                        const double* lower, const double* upper, const char* const* names);

// COPT_AddRows. Null senses: rows ranged by `bound` (lower) and `upper`;
// otherwise 'L', 'G', 'E' take `bound` as right-hand side, 'N' is free and
// 'R' ranges from `bound` to `upper`.
[[nodiscard]] Outcome<void> add_rows(copt_prob_s& prob, int count, const int* begins, const int* counts,
                                     const int* cols, const double* values, const char* senses, const double* bound,
                                     const double* upper, const char* const* names);

// COPT_SetColObj: the last coefficient given for a column wins.
[[nodiscard]] Outcome<void> set_column_objective(copt_prob_s& prob, int count, const int* cols,
                                                 const double* values);
[[nodiscard]] Outcome<void> set_objective_constant(copt_prob_s& prob, double constant);
// COPT_SetObjSense: 1 minimizes, -1 maximizes.
[[nodiscard]] Outcome<void> set_objective_sense(copt_prob_s& prob, int sense);

}  // namespace copt_highs
