// The names of a problem's columns or rows, kept by the runtime in one buffer.
//
// A batch is added in two steps, so that nothing can fail once HiGHS has
// taken the batch: `reserve` makes room (and may throw std::bad_alloc), then
// `append` stores the names without allocating. A column or row added without
// a name has the empty name.
//
//     names.reserve(count, given);              // before HiGHS changes
//     if (!highs_accepted) return failure;
//     names.append(count, given);               // never fails
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace copt_highs {

class NameTable {
public:
    // Room for `count` more names (`names` may be null: all empty).
    void reserve(int count, const char* const* names);
    // Stores `count` more names after `reserve` was called with the same arguments.
    void append(int count, const char* const* names) noexcept;
    // The name at `index`; empty for an index without one.
    [[nodiscard]] std::string_view at(std::size_t index) const noexcept;
    // Removes the entries whose flag in `deleted` (one per entry) is not 0;
    // the others move down in order. Never allocates.
    void erase(std::span<const int> deleted) noexcept;

private:
    std::vector<char> bytes_;
    // ends_[i]: where name i ends in bytes_. Shorter than the count of entries
    // while the trailing ones have no names, so unnamed batches cost nothing.
    std::vector<std::size_t> ends_;
    std::size_t count_ = 0;
};

}  // namespace copt_highs
