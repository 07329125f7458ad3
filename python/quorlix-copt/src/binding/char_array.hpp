// A character argument for many items at once: a str of one character stands
// for every item; otherwise one character per item, from a 1-D buffer of
// one-byte characters (bytes, bytearray, a NumPy 'S1' array: read in place when
// contiguous) or of code points (a NumPy 'U1' array), or from a sequence of
// one-character str or bytes, item by item.
//
//   CharArray types;
//   if (!from_python(object, types)) return nullptr;
//   if (types.single()) ... else if (types.bytes()) ... else types.points() ...
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "py.hpp"
#include "typed_array.hpp"

namespace quorlix {

class CharArray {
public:
    CharArray() = default;
    CharArray(const CharArray&) = delete;
    CharArray& operator=(const CharArray&) = delete;

    // The one character given for every item.
    [[nodiscard]] std::optional<char32_t> single() const { return single_; }
    // Otherwise the items as one-byte characters, when they came as bytes ...
    [[nodiscard]] std::optional<std::span<const char>> bytes() const { return bytes_; }
    // ... else as code points.
    [[nodiscard]] std::span<const char32_t> points() const { return points_; }

private:
    friend bool from_python(PyObject* object, CharArray& out);

    HeldBuffer buffer_;  // owns bytes_ when they are read in place
    std::optional<char32_t> single_;
    std::optional<std::span<const char>> bytes_;
    std::vector<char> owned_bytes_;
    std::vector<char32_t> points_;
};

// Refuses what a list of characters refuses (a non-sequence, an item that is
// neither a str nor bytes, one of another length than 1), with the same errors.
[[nodiscard]] bool from_python(PyObject* object, CharArray& out);
// None, or nothing passed, is absent; the array is made in place, never moved.
[[nodiscard]] bool from_python(PyObject* object, std::optional<CharArray>& out);

}  // namespace quorlix
