// Interposes dlclose for the whole test executable: the code under test,
// linked statically into it, binds to this definition, which counts the call
// and forwards to the loader's own.
#include "dlclose_spy.hpp"

#include <dlfcn.h>

#include <atomic>

namespace {
std::atomic<std::size_t> calls{0};
}

namespace test_support {
std::size_t dlclose_calls() { return calls.load(); }
}  // namespace test_support

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    ++calls;
    return real(handle);
}
