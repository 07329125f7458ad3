/*
 * Repairs, writes and trims UTF-8 text. lossy_utf8 walks the bytes through valid_sequence, copying
 * good sequences and replacing bad ones, so its output meets the precondition of
 * trim_unicode_space. The trimming helpers decode and sequence_length do no checking of their own
 * and rely on that.
 */
#include "nax/text/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace nax {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid sequence starting at `pos`, or 0 with `invalid` set to the
// number of bytes forming the maximal invalid subpart to replace.
std::size_t valid_sequence(std::string_view s, std::size_t pos, std::size_t& invalid) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    // At least one byte is always reported, so the loop in lossy_utf8 moves on after a failure.
    invalid = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Four lead bytes narrow the range of the second byte: E0 and F0 to shut out overlong forms,
    // ED to shut out surrogates, F4 to stay within U+10FFFF.
    unsigned char second_lo = 0x80, second_hi = 0xBF;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_lo = 0xA0;
        if (lead == 0xED) second_hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_lo = 0x90;
        if (lead == 0xF4) second_hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Text that ends early keeps the count so far: a final E2 82 gives invalid = 2 and so one
        // replacement. In E2 41 the second byte fails at once, invalid stays 1, and 41 is then
        // read on its own as "A".
        if (pos + k >= s.size()) return 0;
        const auto byte = static_cast<unsigned char>(s[pos + k]);
        const bool ok = k == 1 ? (byte >= second_lo && byte <= second_hi) : is_continuation(byte);
        if (!ok) return 0;
        invalid = k + 1;
    }
    return length;
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Code point of the valid UTF-8 sequence of `length` bytes at `p`.
char32_t decode(const char* p, std::size_t length) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    if (length == 1) return b0;
    // The shift strips the length mark from the lead byte: the mask is 1F, 0F or 07 for 2, 3 or 4
    // bytes. E2 82 AC gives 2, then 82, then 20AC.
    char32_t c = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
    return c;
}

// Looks at the lead byte alone, so the caller must be at the start of a valid sequence.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    // Only a starting size: one bad byte becomes three, so the output can grow past it.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t invalid = 0;
        if (const std::size_t length = valid_sequence(bytes, pos, invalid); length != 0) {
            out.append(bytes.substr(pos, length));
            pos += length;
        } else {
            out.append(kReplacement);
            pos += invalid;
        }
    }
    return out;
}

// The lead byte carries the length mark and the top bits, each later byte six more bits: U+00E9
// becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        out.append(kReplacement);
        return;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The result points into the caller's storage and lives no longer than that. For text that is all
// white space the first loop reaches the end, the second does not run, and the view is empty.
std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = sequence_length(static_cast<unsigned char>(text[begin]));
        if (!is_unicode_space(decode(text.data() + begin, length))) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Going backwards, the last character starts at the nearest byte that is not a
        // continuation byte.
        std::size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        if (!is_unicode_space(decode(text.data() + start, end - start))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace nax
