// Test-only: the global operator new of the fault-injecting variant of the
// module (QUORLIX_FAULT_INJECTION). Bound within the module (-Bsymbolic), it
// serves the module and the adapter linked into it and nothing else in the
// process; it counts, then hands over to the process's own operator new, so
// that the usual operator delete frees what it gave.
//
//   quorlix_faults_arm(3);       // the 4th allocation from now throws std::bad_alloc
//   ... one call ...
//   quorlix_faults_disarm();     // 1 when the failure happened
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; negative when disarmed.
std::atomic<long long> remaining{-1};
std::atomic<bool> failed{false};

void count_one() {
    if (remaining.load(std::memory_order_relaxed) < 0) return;
    if (remaining.fetch_sub(1, std::memory_order_relaxed) == 0) {
        failed.store(true, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
}

template <class Signature>
Signature* next_definition(const char* symbol) {
    static Signature* const found = reinterpret_cast<Signature*>(dlsym(RTLD_NEXT, symbol));
    if (!found) std::abort();
    return found;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void quorlix_faults_arm(long long allocations_before) {
    failed.store(false);
    remaining.store(allocations_before);
}

extern "C" __attribute__((visibility("default"))) int quorlix_faults_disarm() {
    remaining.store(-1);
    return failed.load() ? 1 : 0;
}

void* operator new(std::size_t size) {
    count_one();
    return next_definition<void*(std::size_t)>("_Znwm")(size);
}

void* operator new[](std::size_t size) {
    count_one();
    return next_definition<void*(std::size_t)>("_Znam")(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    count_one();
    return next_definition<void*(std::size_t, std::align_val_t)>("_ZnwmSt11align_val_t")(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    count_one();
    return next_definition<void*(std::size_t, std::align_val_t)>("_ZnamSt11align_val_t")(size, alignment);
}
