// Thread binding and the shared/exclusive access discipline of Env and Model
// objects. A method first checks the calling thread, then holds an Access guard
// for the rest of the call, so a re-entrant call (say, from an argument's
// __float__) is refused instead of interleaving with the one in progress.
//
//   auto access = Access::exclusive(object->access, kModelTypeName);
//   if (!access) return nullptr;          // the Python error is set
//   ... change the object ...             // released on every path
//
// Every method call passes here, so the checks are inline and only the
// refusals are out of line.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "py.hpp"

namespace quorlix {

// The calling thread's number in this process, 0 until it is first asked for.
// Initial-exec, so that reading it is one load without a call. A thread's
// address would not do: a new thread may reuse the address of one that ended.
extern __thread std::uint64_t tls_thread_number __attribute__((tls_model("initial-exec")));

// Gives the calling thread the next number (never 0, never reused) and returns it.
[[gnu::cold]] std::uint64_t number_this_thread() noexcept;

// The calling thread: a number no other thread of the process ever has.
[[nodiscard]] inline std::uint64_t current_thread() noexcept {
    const std::uint64_t number = tls_thread_number;
    return number != 0 ? number : number_this_thread();
}

struct AccessState {
    std::uint64_t owner_thread;  // current_thread() of the creator
    // 0: free; n > 0: n shared accesses; kExclusive: one exclusive access.
    std::intptr_t borrows;

    static constexpr std::intptr_t kExclusive = -1;
};

[[nodiscard]] inline AccessState new_access_state() noexcept { return AccessState{current_thread(), 0}; }

[[nodiscard]] inline bool on_owner_thread(const AccessState& state) noexcept {
    return current_thread() == state.owner_thread;
}

// Raises the internal-failure exception "{type_name} is unsendable, but sent to
// another thread"; returns false.
[[gnu::cold]] bool raise_sent_to_another_thread(const char* type_name) noexcept;

// Raises that exception when called off the owner thread.
[[nodiscard]] inline bool check_thread(const AccessState& state, const char* type_name) noexcept {
    return on_owner_thread(state) || raise_sent_to_another_thread(type_name);
}

class [[nodiscard]] Access {
public:
    // Thread check, then access; on refusal a Python error is set and nothing is held.
    static std::optional<Access> exclusive(AccessState& state, const char* type_name) noexcept {
        if (!check_thread(state, type_name)) return std::nullopt;
        if (state.borrows != 0) return refuse("Already borrowed");
        state.borrows = AccessState::kExclusive;
        return Access(state);
    }
    static std::optional<Access> shared(AccessState& state, const char* type_name) noexcept {
        if (!check_thread(state, type_name)) return std::nullopt;
        if (state.borrows == AccessState::kExclusive) return refuse("Already mutably borrowed");
        ++state.borrows;
        return Access(state);
    }

    Access(Access&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    Access& operator=(Access&&) = delete;
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    // Leaves the access taken past this guard's life, for work that goes on
    // after the call returns (a solve on another thread); end_kept gives it
    // back, on the owner thread.
    void keep() && noexcept { state_ = nullptr; }
    static void end_kept(AccessState& state) noexcept { state.borrows = 0; }

    ~Access() {
        if (!state_) return;
        if (state_->borrows == AccessState::kExclusive)
            state_->borrows = 0;
        else
            --state_->borrows;
    }

private:
    explicit Access(AccessState& state) noexcept : state_(&state) {}
    // RuntimeError with `message`; nothing is held.
    [[gnu::cold]] static std::optional<Access> refuse(const char* message) noexcept;

    AccessState* state_;
};

static_assert(sizeof(Access) == sizeof(void*));

}  // namespace quorlix
