/*
 * Walks a caller's index list front to back and refuses it at the first bad entry, naming its
 * position and value.
 */
#include "index_list.hpp"

#include <string>
#include <vector>

#include "text.hpp"

namespace copt_highs {

Outcome<void> check_index_list(int count, const int* list, const char* kind, int limit, bool distinct) {
    if (count < 0) return refuse(RetCode::invalid_argument, "negative count " + std::to_string(count));
    // A zero count passes before the null check, so an empty list may be a null pointer.
    if (count == 0) return {};
    if (list == nullptr) return refuse(RetCode::null_argument, std::string("the ") + kind + " index array is null");
    for (int k = 0; k < count; ++k)
        if (list[k] < 0 || list[k] >= limit)
            return refuse(RetCode::invalid_argument, "entry " + std::to_string(k) + " refers to " + kind + " " +
                                                         std::to_string(list[k]) + ", but the problem has " +
                                                         std::to_string(limit) + " " + kind + "s");
    if (!distinct) return {};
    // One flag per column or row finds repeats in a single pass; the range loop above must come
    // first, since entries index this vector. With {2, 0, 2}, entry 2 finds flag 2 set.
    std::vector<bool> seen(static_cast<std::size_t>(limit), false);
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(list[k]);
        if (seen[at])
            return refuse(RetCode::invalid_argument,
                          "entry " + std::to_string(k) + " lists " + numbered(kind, list[k]) + " a second time");
        seen[at] = true;
    }
    return {};
}

}  // namespace copt_highs
