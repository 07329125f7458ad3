// Thread binding and the shared/exclusive access discipline of Env and Model
// objects. A method first checks the calling thread, then holds an Access guard
// for the rest of the call, so a re-entrant call (say, from an argument's
// __float__) is refused instead of interleaving with the one in progress.
//
//   auto access = Access::exclusive(object->access, kModelTypeName);
//   if (!access) return nullptr;          // the Python error is set
//   ... change the object ...             // released on every path
#pragma once

#include <cstdint>
#include <optional>

#include "py.hpp"

namespace quorlix {

struct AccessState {
    unsigned long owner_thread;  // PyThread_get_thread_ident of the creator
    // 0: free; n > 0: n shared accesses; kExclusive: one exclusive access.
    std::intptr_t borrows;
};

[[nodiscard]] AccessState new_access_state() noexcept;

// Raises the internal-failure exception "{type_name} is unsendable, but sent to
// another thread" when called off the owner thread.
[[nodiscard]] bool check_thread(const AccessState& state, const char* type_name) noexcept;

[[nodiscard]] bool on_owner_thread(const AccessState& state) noexcept;

class [[nodiscard]] Access {
public:
    // Thread check, then access; on refusal a Python error is set and nothing is held.
    static std::optional<Access> exclusive(AccessState& state, const char* type_name) noexcept;
    static std::optional<Access> shared(AccessState& state, const char* type_name) noexcept;

    Access(Access&& other) noexcept;
    Access& operator=(Access&&) = delete;
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    ~Access();

private:
    explicit Access(AccessState& state) noexcept : state_(&state) {}
    AccessState* state_;
};

static_assert(sizeof(Access) == sizeof(void*));

}  // namespace quorlix
