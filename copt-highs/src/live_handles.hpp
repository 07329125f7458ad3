// The environments and problems that are alive now. Every entry point looks a
// handle up here before it touches it, so that a deleted handle, a handle of
// the other kind or any other pointer is refused without its memory being read.
//
//     copt_prob_s* prob = new copt_prob_s();
//     live_handles().add(prob);                  // may throw std::bad_alloc
//     if (!live_handles().is_live(prob)) return fail(...);
//     live_handles().remove(prob); delete prob;
#pragma once

#include <mutex>
#include <unordered_set>

#include "problem.hpp"

namespace copt_highs {

class LiveHandles {
public:
    void add(const copt_env_s* env) { add(envs_, env); }
    void add(const copt_prob_s* prob) { add(probs_, prob); }
    void remove(const copt_env_s* env) noexcept { remove(envs_, env); }
    void remove(const copt_prob_s* prob) noexcept { remove(probs_, prob); }
    [[nodiscard]] bool is_live(const copt_env_s* env) const noexcept { return contains(envs_, env); }
    [[nodiscard]] bool is_live(const copt_prob_s* prob) const noexcept { return contains(probs_, prob); }

    // Runs `body` on the problem while no other thread can delete it, for the
    // calls that may come from any thread (COPT_Interrupt); false when it is not live.
    template <class Body>
    bool with_live(copt_prob_s* prob, Body&& body) noexcept {
        std::lock_guard lock(mutex_);
        if (!probs_.contains(prob)) return false;
        body(*prob);
        return true;
    }

private:
    void add(std::unordered_set<const void*>& set, const void* handle) {
        std::lock_guard lock(mutex_);
        set.insert(handle);
    }
    void remove(std::unordered_set<const void*>& set, const void* handle) noexcept {
        std::lock_guard lock(mutex_);
        set.erase(handle);
    }
    bool contains(const std::unordered_set<const void*>& set, const void* handle) const noexcept {
        std::lock_guard lock(mutex_);
        return set.contains(handle);
    }

    mutable std::mutex mutex_;
    std::unordered_set<const void*> envs_;
    std::unordered_set<const void*> probs_;
};

// The process's one registry; never destroyed, since threads may still call
// in while the process exits.
[[nodiscard]] LiveHandles& live_handles() noexcept;

}  // namespace copt_highs
