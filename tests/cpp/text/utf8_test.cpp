/*
 * Checks two nax text helpers on raw bytes: lossy_utf8, which replaces invalid UTF-8, and
 * trim_unicode_space, which strips white space from both ends. Both suites share one input and
 * output pair type, and bytes are written as hex escapes so that the source encoding does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "nax/text/utf8.hpp"

namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

struct TextCase {
    std::string bytes;
    std::string expected;
};

class LossyUtf8Test : public ::testing::TestWithParam<TextCase> {};

TEST_P(LossyUtf8Test, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(nax::lossy_utf8(GetParam().bytes), GetParam().expected);
}

// E2 82 begins a valid sequence and so yields one replacement, while A0 may not follow ED, so each
// of those three bytes gets its own. Literals such as "a\xFF" "b" are split because a hex escape
// would otherwise take in the b.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LossyUtf8Test,
    ::testing::Values(TextCase{"plain", "plain"}, TextCase{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      TextCase{"a\xFF" "b", "a" + kFffd + "b"},
                      TextCase{"\xE2\x82", kFffd},                         // truncated sequence: one replacement
                      TextCase{"\xE2\x82" "x", kFffd + "x"},
                      TextCase{"\xC0\xAF", kFffd + kFffd},                 // overlong lead byte
                      TextCase{"\xED\xA0\x80", kFffd + kFffd + kFffd},     // encoded surrogate
                      TextCase{"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // beyond U+10FFFF
                      TextCase{"\x80", kFffd}, TextCase{"", ""}));

class TrimTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TrimTest, StripsUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(nax::trim_unicode_space(GetParam().bytes), GetParam().expected);
}

// Covers white space of one, two and three bytes, text that is nothing but white space, and inner
// spaces, which must survive.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrimTest,
    ::testing::Values(TextCase{"  bad rows\n", "bad rows"}, TextCase{" \t\r\n\v\f", ""},
                      TextCase{"\xE3\x80\x80msg\xC2\xA0", "msg"},          // U+3000, U+00A0
                      TextCase{"\xE2\x80\xA8" "a b\xE2\x80\x89", "a b"},   // U+2028, U+2009
                      TextCase{"x\xC2\x85", "x"},                           // U+0085
                      TextCase{"\xE2\x80\x8Bzw", "\xE2\x80\x8Bzw"},         // U+200B is no white space
                      TextCase{"inner  space", "inner  space"}, TextCase{"", ""}));

}  // namespace
