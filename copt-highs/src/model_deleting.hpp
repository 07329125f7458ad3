// Deleting columns and rows (COPT_DelCols, COPT_DelRows).
//
// The remaining columns (rows) are renumbered down in order, and what the
// runtime keeps beside HiGHS moves with them: names, binary flags, the count
// of integer columns. A list must name each index at most once; everything is
// checked, and everything that may allocate is done, before HiGHS changes, so
// a refused call leaves the problem as it was. A deletion drops the MIP start
// (its columns are renumbered) and the basis of the last solve: the next solve
// starts afresh.
#pragma once

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

[[nodiscard]] Outcome<void> delete_columns(copt_prob_s& prob, int count, const int* cols);
[[nodiscard]] Outcome<void> delete_rows(copt_prob_s& prob, int count, const int* rows);

}  // namespace copt_highs
