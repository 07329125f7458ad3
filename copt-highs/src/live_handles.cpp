/*
 * Creates the one handle registry on first use; the language runs that initialisation once even
 * when threads race.
 */
#include "live_handles.hpp"

namespace copt_highs {

LiveHandles& live_handles() noexcept {
    static LiveHandles* const registry = new LiveHandles();
    return *registry;
}

}  // namespace copt_highs
