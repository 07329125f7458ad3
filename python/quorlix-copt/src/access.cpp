#include "access.hpp"

#include <string>
#include <utility>

#include "errors.hpp"

namespace quorlix {
namespace {

constexpr std::intptr_t kExclusive = -1;

}  // namespace

AccessState new_access_state() noexcept { return AccessState{PyThread_get_thread_ident(), 0}; }

bool on_owner_thread(const AccessState& state) noexcept {
    return PyThread_get_thread_ident() == state.owner_thread;
}

bool check_thread(const AccessState& state, const char* type_name) noexcept {
    if (on_owner_thread(state)) return true;
    return guarded([&] {
        raise_internal_failure(std::string(type_name) + " is unsendable, but sent to another thread");
        return false;
    });
}

std::optional<Access> Access::exclusive(AccessState& state, const char* type_name) noexcept {
    if (!check_thread(state, type_name)) return std::nullopt;
    if (state.borrows != 0) {
        PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
        return std::nullopt;
    }
    state.borrows = kExclusive;
    return Access(state);
}

std::optional<Access> Access::shared(AccessState& state, const char* type_name) noexcept {
    if (!check_thread(state, type_name)) return std::nullopt;
    if (state.borrows == kExclusive) {
        PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
        return std::nullopt;
    }
    ++state.borrows;
    return Access(state);
}

Access::Access(Access&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

Access::~Access() {
    if (!state_) return;
    if (state_->borrows == kExclusive)
        state_->borrows = 0;
    else
        --state_->borrows;
}

}  // namespace quorlix
