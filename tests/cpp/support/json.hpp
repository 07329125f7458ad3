// A small JSON reader for the test double's logs: enough of JSON to read what
// the double writes (NaN and Infinity tokens included). Malformed input throws,
// which fails the test that read it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// Kind_ is the discriminator: parsing fills only the payload field that matches it and the others
// keep their defaults. The typed accessors pass through expect(), so reading a value as the wrong
// kind throws instead of returning an empty default.
class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Reader only borrows the text, while the returned tree owns copies of its strings, so the
    // result may outlive the input. Exactly one value is accepted: for "[1] x" the value ends at
    // position 3, the space is skipped to 4, and 4 differs from the size 5, so it throws.
    static Json parse(std::string_view text) {
        Reader reader{text};
        Json value = reader.value();
        reader.skip_space();
        if (reader.pos != text.size()) throw std::runtime_error("trailing characters in JSON");
        return value;
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool is_null() const { return kind_ == Kind::Null; }
    [[nodiscard]] bool boolean() const { return expect(Kind::Bool).bool_; }
    [[nodiscard]] double number() const { return expect(Kind::Number).number_; }
    // The value passes through double, so whole numbers are exact up to 2^53, and a fraction is
    // dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    [[nodiscard]] long long integer() const { return static_cast<long long>(number()); }
    [[nodiscard]] const std::string& string() const { return expect(Kind::String).string_; }
    [[nodiscard]] const std::vector<Json>& array() const { return expect(Kind::Array).array_; }
    [[nodiscard]] std::size_t size() const { return array().size(); }
    // The kind is checked first, then at() throws std::out_of_range for a bad index.
    [[nodiscard]] const Json& operator[](std::size_t i) const { return array().at(i); }

    // A missing key gives false, but asking a value that is not an object throws.
    [[nodiscard]] bool has(std::string_view key) const {
        for (const auto& [name, value] : expect(Kind::Object).object_)
            if (name == key) return true;
        return false;
    }
    // Scans the members in written order, so the first of two equal keys wins. The reference
    // points into this object and lives no longer than it does.
    [[nodiscard]] const Json& operator[](std::string_view key) const {
        for (const auto& [name, value] : expect(Kind::Object).object_)
            if (name == key) return value;
        throw std::runtime_error("missing JSON key " + std::string(key));
    }

    // Converts the whole array or throws at the first element of another kind; an empty array
    // gives an empty vector.
    [[nodiscard]] std::vector<double> numbers() const {
        std::vector<double> out;
        for (const Json& item : array()) out.push_back(item.number());
        return out;
    }
    [[nodiscard]] std::vector<long long> integers() const {
        std::vector<long long> out;
        for (const Json& item : array()) out.push_back(item.integer());
        return out;
    }
    [[nodiscard]] std::vector<std::string> strings() const {
        std::vector<std::string> out;
        for (const Json& item : array()) out.push_back(item.string());
        return out;
    }

private:
    const Json& expect(Kind kind) const {
        if (kind_ != kind) throw std::runtime_error("unexpected JSON value kind");
        return *this;
    }

    // A cursor over the text. pos only moves forward and never passes text.size(), which the
    // substr calls below rely on, since substr throws for a start beyond the end.
    struct Reader {
        std::string_view text;
        std::size_t pos = 0;

        void skip_space() {
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t' || text[pos] == '\r'))
                ++pos;
        }
        // Consumes the token only on a full match. Near the end substr returns a shorter piece,
        // which compares unequal, so pos stays put and the caller can try another token.
        bool take(std::string_view token) {
            if (text.substr(pos, token.size()) != token) return false;
            pos += token.size();
            return true;
        }
        // Skips white space but leaves the character it returns unconsumed; callers advance pos
        // themselves.
        char peek() {
            skip_space();
            if (pos >= text.size()) throw std::runtime_error("unexpected end of JSON");
            return text[pos];
        }
        void expect_char(char c) {
            if (peek() != c) throw std::runtime_error(std::string("expected '") + c + "' in JSON");
            ++pos;
        }

        // Recursive descent: arrays and objects call value() again for their elements, so the call
        // depth follows the nesting. peek() has to run first, because take() does not skip white
        // space.
        Json value() {
            Json out;
            const char c = peek();
            if (take("null")) return out;
            if (take("true")) {
                out.kind_ = Kind::Bool;
                out.bool_ = true;
            } else if (take("false")) {
                out.kind_ = Kind::Bool;
            } else if (c == '"') {
                out.kind_ = Kind::String;
                out.string_ = string();
            } else if (c == '[') {
                out.kind_ = Kind::Array;
                ++pos;
                // The empty array needs its own test, since value() would try to read ']' as a
                // number and throw. The same happens after a trailing comma, as in "[1,]".
                if (peek() == ']') {
                    ++pos;
                } else {
                    for (;;) {
                        out.array_.push_back(value());
                        if (peek() == ',') { ++pos; continue; }
                        expect_char(']');
                        break;
                    }
                }
            } else if (c == '{') {
                out.kind_ = Kind::Object;
                ++pos;
                if (peek() == '}') {
                    ++pos;
                } else {
                    for (;;) {
                        if (peek() != '"') throw std::runtime_error("expected key in JSON");
                        std::string key = string();
                        expect_char(':');
                        // std::move is only a cast here; the key is moved once value() has
                        // returned and the pair is built. Duplicate keys are all stored.
                        out.object_.emplace_back(std::move(key), value());
                        if (peek() == ',') { ++pos; continue; }
                        expect_char('}');
                        break;
                    }
                }
            } else {
                out.kind_ = Kind::Number;
                out.number_ = number();
            }
            return out;
        }

        // Reached for whatever value() did not recognise, so this is also where unknown words are
        // rejected.
        double number() {
            const double inf = std::numeric_limits<double>::infinity();
            if (take("NaN")) return std::numeric_limits<double>::quiet_NaN();
            if (take("Infinity")) return inf;
            if (take("-Infinity")) return -inf;
            // strtod needs a terminated string, which a string_view does not promise, hence the
            // copy. The distance to end says how far to advance: "1e+30,4.0" stops at the comma, 5
            // characters on.
            const std::string rest(text.substr(pos));
            char* end = nullptr;
            const double value = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str()) throw std::runtime_error("bad JSON number");
            pos += static_cast<std::size_t>(end - rest.c_str());
            return value;
        }

        // Once past the opening quote it reads text directly rather than through peek(), which
        // would swallow spaces inside the string. If the text runs out, the closing expect_char
        // throws.
        std::string string() {
            expect_char('"');
            std::string out;
            while (pos < text.size() && text[pos] != '"') {
                char c = text[pos++];
                if (c != '\\') {
                    out += c;
                    continue;
                }
                if (pos >= text.size()) break;
                const char e = text[pos++];
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'u': append_code_point(out); break;
                    // Covers the escaped quote, backslash and slash, which stand for themselves.
                    default: out += e; break;
                }
            }
            expect_char('"');
            return out;
        }

        unsigned hex4() {
            if (pos + 4 > text.size()) throw std::runtime_error("bad JSON escape");
            const unsigned v = static_cast<unsigned>(std::stoul(std::string(text.substr(pos, 4)), nullptr, 16));
            pos += 4;
            return v;
        }

        void append_code_point(std::string& out) {
            unsigned cp = hex4();
            if (cp >= 0xD800 && cp <= 0xDBFF && take("\\u")) cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
            // Writes UTF-8 in one to four bytes by size. 0xFF takes two: 0xC0 | 3 = 0xC3, then
            // 0x80 | 0x3F = 0xBF.
            if (cp < 0x80) {
                out += static_cast<char>(cp);
            } else if (cp < 0x800) {
                out += static_cast<char>(0xC0 | (cp >> 6));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                out += static_cast<char>(0xE0 | (cp >> 12));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
    };

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<Json> array_;
    std::vector<std::pair<std::string, Json>> object_;
};

}  // namespace test_support
