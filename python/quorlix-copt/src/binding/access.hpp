// Thread binding and the shared/exclusive access discipline of Env and Model
// objects. A method first checks the calling thread, then holds an access guard
// for the rest of the call, so a re-entrant call (say, from an argument's
// __float__) is refused instead of interleaving with the one in progress.
//
//   auto access = ExclusiveAccess::take(object->access, kModelTypeName);
//   if (!access) return nullptr;          // the Python error is set
//   ... change the object ...             // released on every path
//
// Every method call passes here, so the checks are inline and only the
// refusals are out of line.
#pragma once

#include <cstdint>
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

// A thread not yet numbered (0) is never the owner: every owner was numbered on creating its object.
[[nodiscard]] inline bool on_owner_thread(const AccessState& state) noexcept {
    return tls_thread_number == state.owner_thread;
}

// Raises the internal-failure exception "{type_name} is unsendable, but sent to
// another thread"; returns false.
[[gnu::cold]] bool raise_sent_to_another_thread(const char* type_name) noexcept;

// Raises that exception when called off the owner thread.
[[nodiscard]] inline bool check_thread(const AccessState& state, const char* type_name) noexcept {
    return on_owner_thread(state) || raise_sent_to_another_thread(type_name);
}

// RuntimeError "Already borrowed" (exclusive) or "Already mutably borrowed" (shared).
[[gnu::cold]] void raise_already_borrowed(bool exclusive) noexcept;

// The guard of one access, of the kind its type says, so that giving the access
// back is one store or one subtraction.
template <bool Exclusive>
class [[nodiscard]] BasicAccess {
public:
    // Thread check, then access; on refusal a Python error is set and the guard
    // holds nothing (it tests false).
    static BasicAccess take(AccessState& state, const char* type_name) noexcept {
        if (!check_thread(state, type_name)) return BasicAccess();
        if (Exclusive ? state.borrows != 0 : state.borrows == AccessState::kExclusive) {
            raise_already_borrowed(Exclusive);
            return BasicAccess();
        }
        if constexpr (Exclusive)
            state.borrows = AccessState::kExclusive;
        else
            ++state.borrows;
        return BasicAccess(state);
    }

    BasicAccess(BasicAccess&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    BasicAccess& operator=(BasicAccess&&) = delete;
    BasicAccess(const BasicAccess&) = delete;
    BasicAccess& operator=(const BasicAccess&) = delete;
    [[nodiscard]] explicit operator bool() const noexcept { return state_ != nullptr; }
    // Leaves the access taken past this guard's life, for work that goes on
    // after the call returns (a solve on another thread); end_kept gives it
    // back, on the owner thread.
    void keep() && noexcept { state_ = nullptr; }
    static void end_kept(AccessState& state) noexcept { state.borrows = 0; }

    ~BasicAccess() {
        if (!state_) return;
        if constexpr (Exclusive)
            state_->borrows = 0;
        else
            --state_->borrows;
    }

private:
    BasicAccess() noexcept = default;
    explicit BasicAccess(AccessState& state) noexcept : state_(&state) {}

    AccessState* state_ = nullptr;
};

using ExclusiveAccess = BasicAccess<true>;
using SharedAccess = BasicAccess<false>;

static_assert(sizeof(ExclusiveAccess) == sizeof(void*));

}  // namespace quorlix
