// Changing what was added: column and row bounds, column types, matrix
// entries, and the MIP start the next solve hands to HiGHS.
//
// Every argument is checked before HiGHS is touched, so a refused call leaves
// the problem as it was. A list may name an index more than once: the last
// value given for it wins, and every value given is checked all the same.
// Bounds may cross (the solve then finds the model infeasible), as HiGHS
// allows; a lower bound of +infinity or an upper bound of -infinity is refused,
// as in adding.
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

enum class Side { lower, upper };

// COPT_SetColLower / COPT_SetColUpper: a binary column's bounds stay within [0, 1].
[[nodiscard]] Outcome<void> set_column_bounds(copt_prob_s& prob, Side side, int count, const int* cols,
                                              const double* values);
// COPT_SetRowLower / COPT_SetRowUpper.
[[nodiscard]] Outcome<void> set_row_bounds(copt_prob_s& prob, Side side, int count, const int* rows,
                                           const double* values);
// COPT_SetColType: 'C', 'B' or 'I'. A column made binary has its bounds
// narrowed to [0, 1]; they stay so when its type changes again.
[[nodiscard]] Outcome<void> set_column_types(copt_prob_s& prob, int count, const int* cols, const char* types);
// COPT_SetElem: the entry of `row` and `col` (0 removes it).
[[nodiscard]] Outcome<void> set_element(copt_prob_s& prob, int col, int row, double value);
// COPT_AddMipStart: the runtime keeps one start, so each call replaces the last one.
[[nodiscard]] Outcome<void> add_mip_start(copt_prob_s& prob, int count, const int* cols, const double* values);
// Called by COPT_Solve just before HiGHS runs (HiGHS's setSolution clears the
// status, the solution and the basis): a model with integer columns gets the
// start; either way the start serves this one solve.
[[nodiscard]] Outcome<void> hand_over_mip_start(copt_prob_s& prob);

}  // namespace copt_highs
