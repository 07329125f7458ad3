// The threads on which the module runs solves for awaitables: a pool that grows
// by one thread whenever a job finds none idle, so that every solve submitted
// starts at once, and keeps its threads (and with them HiGHS's worker pool of
// each) for the next solves, each going to the thread that went idle last.
// The threads hold no interpreter state of their own.
//
//   submit_solve_job([=] { ... without the interpreter lock ... });  // may throw
#pragma once

#include <functional>

namespace quorlix {

// Runs `job` on an idle pool thread, or on a new one. Throws std::system_error
// when no thread can be started, std::bad_alloc without memory; `job` is then
// not run. A job must not throw.
void submit_solve_job(std::function<void()> job);

}  // namespace quorlix
