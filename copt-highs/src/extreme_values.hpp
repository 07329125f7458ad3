// Models that hold values beyond what HiGHS is built for.
//
// HiGHS takes matrix entries of 1e15 and more, and bounds and costs of 1e20 and
// more, as infinite by default; the runtime raises those limits to COPT's
// infinity (1e30) so that every value below it stays finite, and parts of
// HiGHS are not ready for such values. A solve of a model that holds one runs
// without them (solve.cpp).
#pragma once

#include "Highs.h"

namespace copt_highs {

// True when a finite matrix entry is 1e15 or more in magnitude, or a finite
// bound or cost 1e20 or more.
[[nodiscard]] bool holds_extreme_values(const HighsLp& lp) noexcept;

}  // namespace copt_highs
