/*
 * Packs a list of C strings into one character buffer plus an array of pointers to the start of
 * each text. New copies texts it is given, while Numbered writes a prefix followed by consecutive
 * integers. Both work out the full size first and take pointers only once the buffer has its final
 * size, because growing it later would leave them dangling. A NUL byte inside a text or the prefix
 * is refused, since a C reader would take it for the end of the name.
 */
#include "nax/copt/c_string_array.hpp"

#include <charconv>

namespace nax::copt {
namespace {

std::unexpected<NaxError> embedded_nul(const char* label) {
    return std::unexpected<NaxError>(InvalidName{std::string(label) + " contains an embedded NUL byte"});
}

// Total number of decimal digits of the integers first, first + 1, ..., last.
std::uint64_t digits_in_range(std::uint64_t first, std::uint64_t last) {
    std::uint64_t total = 0;
    std::uint64_t low = 0;   // smallest number with `digits` digits (0 counts as one digit)
    std::uint64_t high = 9;  // largest number with `digits` digits
    for (std::uint64_t digits = 1;; ++digits) {
        if (first <= high && last >= low) {
            const std::uint64_t from = first > low ? first : low;
            const std::uint64_t to = last < high ? last : high;
            total += (to - from + 1) * digits;
        }
        // Stopping at UINT64_MAX keeps high + 1 from wrapping to 0.
        if (last <= high || high == UINT64_MAX) return total;
        low = high + 1;
        high = high > UINT64_MAX / 10 ? UINT64_MAX : high * 10 + 9;
    }
}

}  // namespace

Result<CStringArray> CStringArray::New(std::vector<std::string> texts, const char* label) {
    std::size_t total = 0;
    for (const std::string& text : texts) {
        if (text.find('\0') != std::string::npos) return embedded_nul(label);
        total += text.size() + 1;
    }
    CStringArray array;
    array.strings_.reserve(total);
    for (const std::string& text : texts) {
        array.strings_.insert(array.strings_.end(), text.begin(), text.end());
        array.strings_.push_back('\0');
    }
    array.pointers_.reserve(texts.size());
    const char* cursor = array.strings_.data();
    for (const std::string& text : texts) {
        array.pointers_.push_back(cursor);
        cursor += text.size() + 1;
    }
    return array;
}

Result<CStringArray> CStringArray::Numbered(std::string_view prefix, std::uint64_t first, std::uint64_t count,
                                            const char* label) {
    CStringArray array;
    if (count == 0) return array;
    if (prefix.find('\0') != std::string_view::npos) return embedded_nul(label);
    // Each text takes the prefix, its digits and one terminator. Prefix "c", first 9 and count 2
    // give 2 * 2 + 3 = 7 bytes: "c9" and "c10" with their NULs.
    const std::uint64_t total = (prefix.size() + 1) * count + digits_in_range(first, first + (count - 1));
    // Zero-filled, so every text's terminator is already in place.
    array.strings_.resize(total);
    array.pointers_.resize(count);
    char* cursor = array.strings_.data();
    char* const end = cursor + total;
    for (std::uint64_t i = 0; i < count; ++i) {
        array.pointers_[i] = cursor;
        cursor = prefix.copy(cursor, prefix.size()) + cursor;
        // to_chars writes no terminator, so the extra 1 steps over the zero byte already there.
        cursor = std::to_chars(cursor, end, first + i).ptr + 1;
    }
    return array;
}

}  // namespace nax::copt
