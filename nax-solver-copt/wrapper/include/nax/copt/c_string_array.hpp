// Owned NUL-terminated copies of a list of texts with the pointer array COPT
// reads. The copies live in one buffer, so building costs two allocations
// whatever the number of texts.
//
//   auto names = nax::copt::CStringArray::New(std::move(texts), "variable name");
//   if (!names) return std::unexpected(std::move(names.error()));
//   api.COPT_AddCols(..., names->data());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nax/core/errors.hpp"

namespace nax::copt {

class CStringArray {
public:
    // InvalidName "{label} contains an embedded NUL byte" for a text with a zero byte.
    [[nodiscard]] static Result<CStringArray> New(std::vector<std::string> texts, const char* label);
    // The texts "{prefix}{first + i}" for i from 0 to count - 1, written straight
    // into the buffer; the prefix is checked as New checks a text (only when
    // count > 0). first + count must not overflow.
    [[nodiscard]] static Result<CStringArray> Numbered(std::string_view prefix, std::uint64_t first,
                                                       std::uint64_t count, const char* label);

    CStringArray(CStringArray&&) noexcept = default;
    CStringArray& operator=(CStringArray&&) noexcept = default;
    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;

    [[nodiscard]] std::size_t size() const { return pointers_.size(); }
    // Null when empty: that is what COPT receives for "no names".
    [[nodiscard]] const char* const* data() const { return pointers_.empty() ? nullptr : pointers_.data(); }

private:
    CStringArray() = default;
    // Every text followed by its zero byte. A vector, not a string: a moved
    // vector keeps its heap buffer, so pointers_ stay valid across moves (a
    // short string would move its bytes out of the inline buffer they point at).
    std::vector<char> strings_;
    std::vector<const char*> pointers_;
};

}  // namespace nax::copt
