/*
 * Checks how nax turns a double into text, running one table of values through two tests:
 * format_double must return the expected text, and append_double must add the same text to a
 * string. The texts are positional throughout, so very large and very small values are spelled out
 * with zeros instead of an exponent.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "nax/text/format.hpp"

namespace {

struct FormatCase {
    double value;
    std::string text;
};

class FormatDoubleTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDoubleTest, WritesShortestPositionalText) {
    EXPECT_EQ(nax::format_double(GetParam().value), GetParam().text);
}

// The prefix "x=" shows that the existing content is kept rather than overwritten.
TEST_P(FormatDoubleTest, AppendsAfterExistingText) {
    std::string out = "x=";
    nax::append_double(out, GetParam().value);
    EXPECT_EQ(out, "x=" + GetParam().text);
}

const double kInf = std::numeric_limits<double>::infinity();

// 1.5e300 is "15" and 299 zeros, 301 digits in all. Negative zero keeps its sign, and
// 0.30000000000000004 needs all 17 digits to stay distinct from 0.3.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatDoubleTest,
    ::testing::Values(FormatCase{2.0, "2"}, FormatCase{0.5, "0.5"}, FormatCase{1e-7, "0.0000001"},
                      FormatCase{1e30, "1" + std::string(30, '0')}, FormatCase{-0.0, "-0"}, FormatCase{0.0, "0"},
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}, FormatCase{kInf, "inf"},
                      FormatCase{-kInf, "-inf"}, FormatCase{0.1, "0.1"},
                      FormatCase{1.5e300, "15" + std::string(299, '0')},
                      FormatCase{5e-324, "0." + std::string(323, '0') + "5"}, FormatCase{123.456, "123.456"},
                      FormatCase{-2.5, "-2.5"}, FormatCase{-1e-3, "-0.001"}, FormatCase{1234.5, "1234.5"},
                      FormatCase{0.30000000000000004, "0.30000000000000004"},
                      FormatCase{1.7976931348623157e308, "17976931348623157" + std::string(292, '0')}));

}  // namespace
