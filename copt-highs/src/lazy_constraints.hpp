// COPT_Solve's runs of HiGHS, with the lazy constraints the callback adds.
//
// HiGHS has no lazy-constraint input, so the runtime makes them exact itself:
// a candidate that a lazy constraint added for it cuts off is rejected (never
// accepted, reported or pooled); the run stops at HiGHS's next interrupt
// check, the lazy rows join the HiGHS model after the user's rows, and the
// search starts again from the best accepted solution with the time that
// remains, until a run ends with no candidate rejected. Every solution HiGHS
// prunes with passes its MIP solution event (the MIP start and presolve's
// included), so with a zero gap the result is optimal for the whole model.
// When COPT_Solve returns the lazy rows are gone again (the user's rows and
// their ids as before) and the result is kept by the runtime (kept_result.hpp).
#pragma once

#include "Highs.h"
#include "kept_result.hpp"
#include "problem.hpp"

namespace copt_highs {

// Runs HiGHS for COPT_Solve, with the callback and the solution pool on a MIP.
[[nodiscard]] HighsStatus run_search(copt_prob_s& prob);

// The last solve's result when the runtime keeps it, else null (HiGHS holds it).
// A change to the model drops it, as HiGHS drops its own.
[[nodiscard]] const KeptResult* kept_result(const copt_prob_s& prob) noexcept;

// The model status of the last solve, kept or HiGHS's.
[[nodiscard]] HighsModelStatus last_model_status(const copt_prob_s& prob) noexcept;

}  // namespace copt_highs
