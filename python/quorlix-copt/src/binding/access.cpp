/*
 * Numbers threads and raises the errors for refused accesses, the rarer paths behind the inline
 * checks.
 */
#include "access.hpp"

#include <atomic>
#include <string>

#include "errors.hpp"

namespace quorlix {

__thread std::uint64_t tls_thread_number = 0;

std::uint64_t number_this_thread() noexcept {
    // Starts at 1 because 0 means "not numbered yet". Relaxed order is enough: the atomic addition
    // alone makes numbers distinct.
    static std::atomic<std::uint64_t> next_number{1};
    tls_thread_number = next_number.fetch_add(1, std::memory_order_relaxed);
    return tls_thread_number;
}

bool raise_sent_to_another_thread(const char* type_name) noexcept {
    return guarded([&] {
        raise_internal_failure(std::string(type_name) + " is unsendable, but sent to another thread");
        return false;
    });
}

void raise_already_borrowed(bool exclusive) noexcept {
    PyErr_SetString(PyExc_RuntimeError, exclusive ? "Already borrowed" : "Already mutably borrowed");
}

}  // namespace quorlix
