/*
 * Packs names end to end in one byte array, where ends_[i] is the offset just past name i and name
 * i starts where the previous one ends. ends_ may be shorter than count_: later entries without
 * names read as empty. Calling reserve first with the same arguments gets the memory, so the
 * noexcept append need not allocate.
 */
#include "name_table.hpp"

#include <algorithm>
#include <cstring>

namespace copt_highs {

namespace {

// Room for `needed` elements, growing geometrically: a model built one name at
// a time must not copy every name on every call.
template <class T>
void make_room(std::vector<T>& vector, std::size_t needed) {
    if (needed > vector.capacity()) vector.reserve(std::max(needed, 2 * vector.capacity()));
}

}  // namespace

void NameTable::reserve(int count, const char* const* names) {
    if (names == nullptr) return;
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += std::strlen(names[i]);
    make_room(bytes_, bytes_.size() + bytes);
    make_room(ends_, count_ + static_cast<std::size_t>(count));
}

void NameTable::append(int count, const char* const* names) noexcept {
    if (names != nullptr) {
        // The entries before this batch that had no names get empty ones.
        ends_.resize(count_, bytes_.size());
        for (int i = 0; i < count; ++i) {
            const std::size_t length = std::strlen(names[i]);
            bytes_.insert(bytes_.end(), names[i], names[i] + length);
            ends_.push_back(bytes_.size());
        }
    }
    count_ += static_cast<std::size_t>(count);
}

// With ends_ {3, 3, 7}, name 1 is empty and name 2 is the four bytes from offset 3.
std::string_view NameTable::at(std::size_t index) const noexcept {
    if (index >= ends_.size()) return {};
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return {bytes_.data() + begin, ends_[index] - begin};
}

// Compacts in place, given one flag per entry. Writes never pass the entry being read, and its old
// end is saved before ends_ is overwritten.
void NameTable::erase(std::span<const int> deleted) noexcept {
    std::size_t kept_bytes = 0;
    std::size_t kept_names = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        const std::size_t end = ends_[i];
        if (!deleted[i]) {
            if (end > begin) std::memmove(bytes_.data() + kept_bytes, bytes_.data() + begin, end - begin);
            kept_bytes += end - begin;
            ends_[kept_names++] = kept_bytes;
        }
        begin = end;
    }
    ends_.resize(kept_names);
    bytes_.resize(kept_bytes);
    // Counts the flags of unnamed trailing entries too, which the loop does not visit.
    count_ -= static_cast<std::size_t>(std::ranges::count_if(deleted, [](int flag) { return flag != 0; }));
}

}  // namespace copt_highs
