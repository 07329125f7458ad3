#include "nax/copt/optimizer.hpp"

#include <utility>

#include "nax/copt/utils.hpp"

namespace nax::copt {

Result<CoptOptimizer> CoptOptimizer::New(SharedCoptEnv env) {
    std::shared_ptr<const CoptApi> api;
    copt_prob* prob = nullptr;
    {
        auto guard = env->lock();
        if (guard.poisoned()) return std::unexpected(BackendState{"COPT environment lock is poisoned"});
        api = guard.env().api();
        const int code = api->COPT_CreateProb(guard.env().raw(), &prob);
        if (code != 0) {
            if (prob != nullptr) api->COPT_DeleteProb(&prob);
            return std::unexpected(native_error(*api, code, "COPT_CreateProb"));
        }
        if (prob == nullptr)
            return std::unexpected(BackendState{"COPT_CreateProb succeeded without returning a problem"});
    }
    return CoptOptimizer(std::move(api), std::move(env), prob);
}

CoptOptimizer::CoptOptimizer(CoptOptimizer&& other) noexcept
    : api_(std::move(other.api_)),
      env_(std::move(other.env_)),
      prob_(std::exchange(other.prob_, nullptr)),
      num_variables_(other.num_variables_),
      num_constraints_(other.num_constraints_),
      objective_(std::move(other.objective_)),
      objective_sense_(other.objective_sense_),
      status_(other.status_),
      solution_(std::move(other.solution_)),
      objective_value_(other.objective_value_) {}

CoptOptimizer::~CoptOptimizer() {
    // The problem goes before its environment, the environment before the library.
    if (prob_ != nullptr) {
        api_->COPT_DeleteProb(&prob_);
        prob_ = nullptr;
    }
    env_.reset();
    api_.reset();
}

void CoptOptimizer::invalidate_solution() {
    status_.reset();
    solution_.reset();
    objective_value_.reset();
}

Status CoptOptimizer::update() {
    if (const int code = api_->COPT_Update(prob_); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_Update"));
    return {};
}

}  // namespace nax::copt
