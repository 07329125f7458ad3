/*
 * Creates a solver problem inside a shared environment and manages the results cached for it. New
 * holds the environment's lock just for the library calls, then builds errors and the optimizer
 * after releasing it. invalidate_solution drops all cached results together, so none is left
 * beside newer ones.
 */
#include "nax/copt/optimizer.hpp"

#include <utility>

#include "nax/copt/utils.hpp"

namespace nax::copt {

Result<CoptOptimizer> CoptOptimizer::New(SharedCoptEnv env) {
    std::shared_ptr<const CoptApi> api;
    copt_prob* prob = nullptr;
    bool poisoned = false;
    int code = 0;
    {
        // Nothing in here allocates: an exception unwinding through the guard
        // would poison the environment for every later problem.
        auto guard = env->lock();
        poisoned = guard.poisoned();
        if (!poisoned) {
            api = guard.env().api();
            code = api->COPT_CreateProb(guard.env().raw(), &prob);
            if (code != 0 && prob != nullptr) api->COPT_DeleteProb(&prob);
        }
    }
    // Tested first because api is still null when the environment was poisoned, and the next line
    // dereferences it.
    if (poisoned) return std::unexpected(BackendState{"COPT environment lock is poisoned"});
    if (code != 0) return std::unexpected(native_error(*api, code, "COPT_CreateProb"));
    if (prob == nullptr) return std::unexpected(BackendState{"COPT_CreateProb succeeded without returning a problem"});
    // Takes ownership before anything else can fail, so the problem is deleted even if building
    // the optimizer throws.
    CoptProblem owned(prob, ProblemDeleter{api->COPT_DeleteProb});
    return CoptOptimizer(std::move(api), std::move(env), std::move(owned));
}

void CoptOptimizer::invalidate_solution() {
    status_.reset();
    solution_.reset();
    objective_value_.reset();
    activities_.reset();
    duals_.reset();
    reduced_costs_.reset();
}

Status CoptOptimizer::update() { return call("COPT_Update", &CoptApi::COPT_Update); }

}  // namespace nax::copt
