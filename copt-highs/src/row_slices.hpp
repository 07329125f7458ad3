// Rows handed to HiGHS in slices. HiGHS copies every batch it is given (bounds,
// starts, indices and values) before it appends the batch, so a single call for a
// large batch holds a second copy of all of it while its own vectors grow: the
// peak of the whole build. Slices bound that copy; the room the whole batch needs
// is reserved once, so that no vector of HiGHS grows by doubling on the way.
//
// The slices give the model HiGHS would have from one call: rows are appended in
// order and each is checked on its own. A matrix held column-wise with entries
// takes the batch in one call (HiGHS would insert every slice into all columns).
#pragma once

#include "Highs.h"
#include "sparse_block.hpp"

namespace copt_highs {

// Appends `count` rows (count > 0) ranged by lower and upper, with the block's
// entries. False when HiGHS refused a slice; the rows it had taken are removed.
[[nodiscard]] bool append_rows(Highs& highs, int count, const double* lower, const double* upper,
                               const SparseBlock& block);

}  // namespace copt_highs
