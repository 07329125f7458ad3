/*
 * Owns a solver environment and lets several holders share it under a lock. CoptEnv creates the
 * handle, passes it on when moved and deletes it once. Guard holds the mutex while the environment
 * is in use and marks the state as poisoned if an exception leaves its scope.
 */
#include "nax/copt/env.hpp"

#include <exception>
#include <utility>

#include "nax/copt/utils.hpp"

namespace nax::copt {

Result<CoptEnv> CoptEnv::New(std::shared_ptr<const CoptApi> api) {
    copt_env* env = nullptr;
    const int code = api->COPT_CreateEnv(&env);
    if (code != 0) {
        NaxError error = native_error(*api, code, "COPT_CreateEnv");
        // A failed call may still have set the handle, which nothing else would free.
        if (env != nullptr) api->COPT_DeleteEnv(&env);
        return std::unexpected(std::move(error));
    }
    if (env == nullptr)
        return std::unexpected(BackendState{"COPT_CreateEnv succeeded without returning an environment"});
    return CoptEnv(std::move(api), env);
}

CoptEnv::CoptEnv(CoptEnv&& other) noexcept
    : api_(std::move(other.api_)), env_(std::exchange(other.env_, nullptr)) {}

CoptEnv& CoptEnv::operator=(CoptEnv&& other) noexcept {
    if (this != &other) {
        // The old handle must go before api_ is replaced, because it is deleted through the api it
        // came with.
        release();
        api_ = std::move(other.api_);
        env_ = std::exchange(other.env_, nullptr);
    }
    return *this;
}

CoptEnv::~CoptEnv() { release(); }

void CoptEnv::release() noexcept {
    if (env_ != nullptr) {
        api_->COPT_DeleteEnv(&env_);
        env_ = nullptr;
    }
    api_.reset();
}

SharedCoptEnvState::Guard::Guard(SharedCoptEnvState& state)
    : state_(state), lock_(state.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}

SharedCoptEnvState::Guard::~Guard() {
    // Unwinding through a holder may have left the environment half-used.
    if (std::uncaught_exceptions() > exceptions_at_entry_) state_.poisoned_ = true;
}

SharedCoptEnv share_env(CoptEnv env) { return std::make_shared<SharedCoptEnvState>(std::move(env)); }

}  // namespace nax::copt
