// Counts the process's dlclose calls. Whether a library is unloaded after its
// last dlclose is the loader's decision (a library with unique symbols stays
// mapped), so tests that check "the library was closed" count calls instead.
#pragma once

#include <cstddef>

namespace test_support {

[[nodiscard]] std::size_t dlclose_calls();

}  // namespace test_support
