// The check of a caller's list of column or row indices, shared by the
// entry points that read or delete listed columns and rows.
#pragma once

#include "return_codes.hpp"

namespace copt_highs {

// `count` indices in `list`, each in [0, limit), `kind` naming them ("column",
// "row"); with `distinct`, none may appear twice. A negative count, a null list
// for a positive count, an index out of range or a repeated one is refused.
[[nodiscard]] Outcome<void> check_index_list(int count, const int* list, const char* kind, int limit, bool distinct);

}  // namespace copt_highs
