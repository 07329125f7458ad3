// The sole owner of one native COPT problem: COPT_DeleteProb (its result
// ignored) when the owner goes. Movable, not copyable.
//
//   nax::copt::CoptProblem problem(raw, nax::copt::ProblemDeleter{api->COPT_DeleteProb});
//   api->COPT_Solve(problem.get());
#pragma once

#include <memory>

#include "copt_abi/entry_points.h"

namespace nax::copt {

struct ProblemDeleter {
    COPT_DeleteProb_fn* delete_prob = nullptr;
    void operator()(copt_prob* prob) const noexcept { delete_prob(&prob); }
};

using CoptProblem = std::unique_ptr<copt_prob, ProblemDeleter>;

}  // namespace nax::copt
