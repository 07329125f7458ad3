// A native COPT environment, and the shared, lock-guarded handle through which
// several optimizers use one environment. The environment is deleted when the
// last SharedCoptEnv goes, before the library table it holds.
//
//   auto env = nax::copt::CoptEnv::New(api);
//   if (!env) return std::unexpected(std::move(env.error()));
//   nax::copt::SharedCoptEnv shared = nax::copt::share_env(std::move(*env));
#pragma once

#include <memory>
#include <mutex>

#include "nax/copt/api.hpp"
#include "nax/core/errors.hpp"

namespace nax::copt {

class CoptEnv {
public:
    // COPT_CreateEnv; on failure the api handle is released and nothing stays allocated.
    [[nodiscard]] static Result<CoptEnv> New(std::shared_ptr<const CoptApi> api);

    CoptEnv(CoptEnv&& other) noexcept;
    CoptEnv& operator=(CoptEnv&& other) noexcept;
    CoptEnv(const CoptEnv&) = delete;
    CoptEnv& operator=(const CoptEnv&) = delete;
    ~CoptEnv();  // COPT_DeleteEnv (result ignored), then the api handle

    [[nodiscard]] const std::shared_ptr<const CoptApi>& api() const { return api_; }
    [[nodiscard]] copt_env* raw() const { return env_; }

private:
    CoptEnv(std::shared_ptr<const CoptApi> api, copt_env* env) : api_(std::move(api)), env_(env) {}
    void release() noexcept;

    std::shared_ptr<const CoptApi> api_;
    copt_env* env_ = nullptr;
};

// One environment behind an exclusive lock with a poisoned flag. The lock is
// taken only while a problem is created in the environment.
class SharedCoptEnvState {
public:
    explicit SharedCoptEnvState(CoptEnv env) : env_(std::move(env)) {}

    // Holds the lock; marks it poisoned if an exception unwinds through the holder.
    class Guard {
    public:
        explicit Guard(SharedCoptEnvState& state);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();
        [[nodiscard]] bool poisoned() const { return state_.poisoned_; }
        [[nodiscard]] CoptEnv& env() { return state_.env_; }

    private:
        SharedCoptEnvState& state_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    [[nodiscard]] Guard lock() { return Guard(*this); }
    [[nodiscard]] bool poisoned() const { return poisoned_; }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    CoptEnv env_;
};

using SharedCoptEnv = std::shared_ptr<SharedCoptEnvState>;

[[nodiscard]] SharedCoptEnv share_env(CoptEnv env);

}  // namespace nax::copt
