// What a MIP solve found when HiGHS no longer holds it: after a solve whose
// lazy constraints joined the HiGHS model (their rows are deleted again when
// the solve returns, and HiGHS's row deletion drops its solution), or whose
// search was stopped while HiGHS's incumbent was a candidate the callback
// rejected (the best accepted solution is reported instead). Only the MIP
// results are kept: a MIP has no duals or basis to report.
#pragma once

#include <cstdint>
#include <vector>

#include "Highs.h"

namespace copt_highs {

struct KeptResult {
    bool active = false;
    HighsModelStatus status = HighsModelStatus::kNotset;
    bool has_solution = false;
    double objective = 0.0;
    std::vector<double> col_value;
    std::vector<double> row_value;  // the user's rows only
    double dual_bound = 0.0;
    double gap = 0.0;
    std::int64_t node_count = 0;         // over every run of the solve
    std::int64_t simplex_iterations = 0;  // over every run of the solve
};

}  // namespace copt_highs
