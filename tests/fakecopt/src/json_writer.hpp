// JSON text for the double's logs. Numbers read back exactly (17 significant
// digits; NaN, Infinity and -Infinity as Python's json module spells them).
// Strings are byte-safe: valid UTF-8 is copied, every byte of an invalid
// sequence is written as \u00XX of that byte, so the output is always valid
// UTF-8 and no byte is silently dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fakecopt {

class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // The key of the next value inside an object.
    JsonWriter& key(std::string_view name);

    JsonWriter& null();
    JsonWriter& boolean(bool value);
    JsonWriter& integer(long long value);
    JsonWriter& number(double value);
    JsonWriter& string(std::string_view value);
    // A value that is already JSON text.
    JsonWriter& raw(std::string_view json);

    // Caller arrays: null for a null pointer, else the first n elements
    // (none when n <= 0).
    JsonWriter& c_string(const char* value);
    JsonWriter& ints(const int* values, long long n);
    JsonWriter& doubles(const double* values, long long n);
    JsonWriter& chars(const char* values, long long n);
    JsonWriter& c_strings(const char* const* values, long long n);

    [[nodiscard]] const std::string& text() const { return out_; }
    [[nodiscard]] std::string take() { return std::move(out_); }

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);

    std::string out_;
    std::vector<bool> has_items_;  // one per open container
    bool after_key_ = false;
};

}  // namespace fakecopt
