/*
 * Checks an array of C strings built either from a list of texts or from a prefix with running
 * numbers. Both ways must keep the order, give a null pointer when there are no texts, and refuse
 * a zero byte with an error that says which kind of name was bad. Contents are read back through
 * size() and data() alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nax/copt/c_string_array.hpp"

using nax::copt::CStringArray;

namespace {

std::vector<std::string> read_back(const CStringArray& array) {
    std::vector<std::string> out;
    // Each text is read up to its zero byte, as a C function would read it, so one cut short shows
    // up as a difference.
    for (std::size_t i = 0; i < array.size(); ++i) out.emplace_back(array.data()[i]);
    return out;
}

TEST(CStringArrayNew, CopiesTextsByteForByteInOrder) {
    // The repeated "x" must stay two elements and the empty text must keep its place.
    const std::vector<std::string> texts{"x", "", "caf\xC3\xA9", " padded ", "x"};
    auto array = CStringArray::New(texts, "variable name");
    ASSERT_TRUE(array);
    ASSERT_EQ(array->size(), texts.size());
    EXPECT_EQ(read_back(*array), texts);
}

TEST(CStringArrayNew, EmptyListGivesNullPointerArray) {
    auto array = CStringArray::New({}, "variable name");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->size(), 0u);
    EXPECT_EQ(array->data(), nullptr);
}

TEST(CStringArrayNew, RefusesEmbeddedNulAnywhere) {
    // The explicit lengths matter: built from the literal alone, each string would end before its
    // zero byte and be accepted.
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\0", 1), std::string("ab\0", 3)}) {
        auto array = CStringArray::New({"fine", bad}, "constraint name");
        ASSERT_FALSE(array);
        ASSERT_TRUE(std::holds_alternative<nax::InvalidName>(array.error()));
        EXPECT_EQ(nax::display(array.error()), "Invalid name: constraint name contains an embedded NUL byte");
    }
}

TEST(CStringArrayNew, PointersSurviveAMove) {
    auto array = CStringArray::New({"first", "second"}, "variable name");
    ASSERT_TRUE(array);
    // Short texts are the hard case: a std::string may keep them inside itself, so pointers into
    // such strings could go stale when the strings move.
    CStringArray moved = std::move(*array);
    EXPECT_EQ(read_back(moved), (std::vector<std::string>{"first", "second"}));
}

struct NumberedCase {
    std::string prefix;
    std::uint64_t first;
    std::uint64_t count;
    std::vector<std::string> texts;
};

class CStringArrayNumbered : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(CStringArrayNumbered, WritesPrefixAndRunningNumber) {
    auto array = CStringArray::Numbered(GetParam().prefix, GetParam().first, GetParam().count, "variable name");
    ASSERT_TRUE(array);
    EXPECT_EQ(read_back(*array), GetParam().texts);
    if (GetParam().count == 0) {
        EXPECT_EQ(array->data(), nullptr);
    }
}

// Most ranges cross a change in digit count, as from c9 to c10. The last one ends exactly at
// UINT64_MAX, where first + count wraps to 0, so a loop bounded by that sum would write nothing.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CStringArrayNumbered,
    ::testing::Values(NumberedCase{"x", 0, 3, {"x0", "x1", "x2"}},
                      NumberedCase{"c", 8, 4, {"c8", "c9", "c10", "c11"}},
                      NumberedCase{"y_", 98, 4, {"y_98", "y_99", "y_100", "y_101"}},
                      NumberedCase{"", 999999, 2, {"999999", "1000000"}},
                      NumberedCase{"x", 5, 0, {}},
                      NumberedCase{"c", UINT64_MAX - 1, 2, {"c18446744073709551614", "c18446744073709551615"}}));

TEST(CStringArrayNumberedNul, RefusesPrefixWithNulOnlyWhenItProducesTexts) {
    const std::string prefix("a\0_", 3);
    // With a count of 0 the prefix goes into no text, so its zero byte does no harm.
    EXPECT_TRUE(CStringArray::Numbered(prefix, 0, 0, "variable name"));
    auto array = CStringArray::Numbered(prefix, 0, 1, "variable name");
    ASSERT_FALSE(array);
    EXPECT_EQ(nax::display(array.error()), "Invalid name: variable name contains an embedded NUL byte");
}

}  // namespace
