/*
 * Refuses the first id that is not below the count: with a count of 3, id 2 passes and id 3 raises
 * IndexError. An empty span passes for any count.
 */
#include "id_checks.hpp"

#include "py.hpp"

namespace quorlix {

bool check_ids(std::span<const std::uint64_t> ids, std::uint64_t count, const IdKind& kind) noexcept {
    for (const std::uint64_t id : ids) {
        if (id < count) continue;
        PyErr_Format(PyExc_IndexError, "%s index %llu is out of range (the model has %llu %s)", kind.singular,
                     static_cast<unsigned long long>(id), static_cast<unsigned long long>(count), kind.plural);
        return false;
    }
    return true;
}

}  // namespace quorlix
