/*
 * Builds JSON text by appending to one string, with no tree in between. Scalars end in raw() or
 * string(), containers start in open(), and those three call before_value(), which alone decides
 * whether a comma comes first. It decides from a stack with one flag per open container and from a
 * flag that key() leaves for the value after it. Callers must pair begin and end calls and follow
 * a key with one value, since nothing here checks this.
 */
#include "json_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fakecopt {
namespace {

// Length of the valid UTF-8 sequence at text[0], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads text[0] unchecked, so text must not be empty; the loop in string() ensures that.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned int min_second = 0x80, max_second = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes; a lower second byte
        // would be overlong.
        if (lead == 0xE0) min_second = 0xA0;
        // ED 9F BF is U+D7FF, the last code point before the surrogates.
        if (lead == 0xED) max_second = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) min_second = 0x90;
        if (lead == 0xF4) max_second = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below: a sequence cut off by the end of the text counts as invalid.
    if (text.size() < length) return 0;
    if (byte(1) < min_second || byte(1) > max_second) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void append_escaped_byte(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
    out += buffer;
}

}  // namespace

void JsonWriter::before_value() {
    // The comma, if due, was written before the key, so the value adds none and the container's
    // flag stays as it is.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!has_items_.empty()) {
        if (has_items_.back()) out_ += ',';
        has_items_.back() = true;
    }
}

void JsonWriter::open(char bracket) {
    // Runs before the push because the comma belongs to the enclosing container, not to the new
    // one.
    before_value();
    out_ += bracket;
    has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
    out_ += bracket;
    has_items_.pop_back();
}

JsonWriter& JsonWriter::begin_object() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    string(name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::null() { return raw("null"); }

JsonWriter& JsonWriter::boolean(bool value) { return raw(value ? "true" : "false"); }

JsonWriter& JsonWriter::integer(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return raw(std::string_view(buffer, end - buffer));
}

JsonWriter& JsonWriter::number(double value) {
    if (std::isnan(value)) return raw("NaN");
    if (std::isinf(value)) return raw(value > 0 ? "Infinity" : "-Infinity");
    char buffer[32];
    // At most 24 characters, as in -1.2345678901234567e-308. The suffix below is added only to
    // plain digits: 3.0 comes out as "3" and becomes "3.0", while 1e+20 stays.
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    // An integral value keeps a fraction, so that readers see a float, not an int.
    if (std::string_view(buffer, end - buffer).find_first_of(".e") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    return raw(std::string_view(buffer, end - buffer));
}

JsonWriter& JsonWriter::string(std::string_view value) {
    before_value();
    out_ += '"';
    while (!value.empty()) {
        const auto byte = static_cast<unsigned char>(value.front());
        const std::size_t length = utf8_sequence_length(value);
        if (length == 0) {
            append_escaped_byte(out_, byte);
            // Drops one byte only, so the scan resumes at the next byte and a valid character
            // right after a bad lead byte is still copied whole.
            value.remove_prefix(1);
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(byte);
        } else if (byte < 0x20) {
            append_escaped_byte(out_, byte);
        } else {
            out_.append(value.substr(0, length));
        }
        value.remove_prefix(length);
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
    before_value();
    out_.append(json);
    return *this;
}

JsonWriter& JsonWriter::c_string(const char* value) { return value == nullptr ? null() : string(value); }

JsonWriter& JsonWriter::ints(const int* values, long long n) {
    if (values == nullptr) return null();
    begin_array();
    for (long long i = 0; i < n; ++i) integer(values[i]);
    return end_array();
}

JsonWriter& JsonWriter::doubles(const double* values, long long n) {
    if (values == nullptr) return null();
    begin_array();
    for (long long i = 0; i < n; ++i) number(values[i]);
    return end_array();
}

JsonWriter& JsonWriter::chars(const char* values, long long n) {
    if (values == nullptr) return null();
    return string(std::string_view(values, n > 0 ? static_cast<std::size_t>(n) : 0));
}

JsonWriter& JsonWriter::c_strings(const char* const* values, long long n) {
    if (values == nullptr) return null();
    begin_array();
    for (long long i = 0; i < n; ++i) c_string(values[i]);
    return end_array();
}

}  // namespace fakecopt
