/*
 * Checks the helpers that turn COPT return codes into errors and narrow counts to a C int. On a
 * failing code the library is asked once for its message; usable text is trimmed and appended,
 * otherwise the code stands alone. A call wrapper does this only for nonzero codes. Errors whose
 * context is put together at run time must own their text.
 */
#include <gtest/gtest.h>

#include <string>

#include "fakecopt.hpp"
#include "nax/copt/utils.hpp"

namespace {

// One answer from COPT_GetRetcodeMsg and the error it should produce. is_native_code tells whether
// the structured form is expected instead of plain text.
struct NativeErrorCase {
    const char* message;  // what COPT_GetRetcodeMsg writes; null: nothing scripted
    int retcode_msg_failure;
    bool is_native_code;
    std::string text;
};

class NativeErrorTest : public test_support::FakeCoptTest, public ::testing::WithParamInterface<NativeErrorCase> {};

TEST_P(NativeErrorTest, BuildsOneOfTheFourForms) {
    if (GetParam().message) fake().set_message(10, GetParam().message);
    fake().fail_retcode_msg(GetParam().retcode_msg_failure);
    const nax::NaxError error = nax::copt::native_error(*api, 10, "COPT_Solve");
    // Switched off before the checks, since a failed ASSERT would leave the test early.
    fake().fail_retcode_msg(0);
    EXPECT_EQ(nax::display(error), GetParam().text);
    if (GetParam().is_native_code) {
        // Without usable text the error keeps backend, context and code as separate fields; once a
        // message is added it becomes a plain Other.
        ASSERT_TRUE(std::holds_alternative<nax::NativeCode>(error));
        const auto& native = std::get<nax::NativeCode>(error);
        // These are C strings, so the text has to be compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(native.backend, "COPT");
        EXPECT_STREQ(native.context, "COPT_Solve");
        EXPECT_EQ(native.code, 10);
    } else {
        EXPECT_TRUE(std::holds_alternative<nax::Other>(error));
    }
    const auto asked = fake().calls_of("COPT_GetRetcodeMsg");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["code"].integer(), 10);
    EXPECT_EQ(asked[0]["size"].integer(), 1000);
}

// A message is ignored when fetching it fails, as in the second row, or when it is only
// whitespace. Trimming covers Unicode spaces too: the bytes around "wide" are UTF-8 for U+3000 and
// U+00A0. A byte that is not valid UTF-8, such as 0xFF, is replaced by U+FFFD, so the error text
// remains valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Forms, NativeErrorTest,
    ::testing::Values(NativeErrorCase{nullptr, 0, true, "COPT error in COPT_Solve: code 10"},
                      NativeErrorCase{"has a message", 3, true, "COPT error in COPT_Solve: code 10"},
                      NativeErrorCase{" \n\t  \r\n", 0, true, "COPT error in COPT_Solve: code 10"},
                      NativeErrorCase{"   out of memory\n", 0, false, "COPT error in COPT_Solve: code 10: out of memory"},
                      NativeErrorCase{"\xE3\x80\x80wide\xC2\xA0", 0, false, "COPT error in COPT_Solve: code 10: wide"},
                      NativeErrorCase{"bad \xFF byte", 0, false,
                                      "COPT error in COPT_Solve: code 10: bad \xEF\xBF\xBD byte"}));

using NativeErrorContextTest = test_support::FakeCoptTest;

// The sign of the code is kept, and a context that already has a bracketed name is used as it
// stands.
TEST_F(NativeErrorContextTest, KeepsNegativeCodesAndQualifiedContexts) {
    fake().set_message(-3, "weird");
    EXPECT_EQ(nax::display(nax::copt::native_error(*api, -3, "COPT_SetIntParam(Logging)")),
              "COPT error in COPT_SetIntParam(Logging): code -3: weird");
}

TEST_F(NativeErrorContextTest, NamedContextOwnsItsTextAndReadsLikeTheStaticOne) {
    std::string name = "Gap";
    // No message is scripted yet, so this error has only the code. It is still an Other, unlike a
    // static context without a message, because the context text is assembled from name.
    const nax::NaxError bare = nax::copt::native_error(*api, 4, nax::copt::NamedContext{"COPT_GetDblAttr", name});
    fake().set_message(4, " unknown attribute 'Gap'\n");
    const nax::NaxError told = nax::copt::native_error(*api, 4, nax::copt::NamedContext{"COPT_GetDblAttr", name});
    name = "overwritten";  // the errors keep their own copies
    EXPECT_EQ(nax::display(bare), "COPT error in COPT_GetDblAttr(Gap): code 4");
    EXPECT_EQ(nax::display(told), "COPT error in COPT_GetDblAttr(Gap): code 4: unknown attribute 'Gap'");
    EXPECT_TRUE(std::holds_alternative<nax::Other>(bare));
    EXPECT_EQ(fake().calls_of("COPT_GetRetcodeMsg").size(), 2u);
}

TEST_F(NativeErrorContextTest, CoptCallPassesItsArgumentsAndMapsOnlyNonZeroCodes) {
    copt_prob* no_problem = nullptr;  // the double refuses it with code 1
    const auto refused =
        nax::copt::copt_call(*api, "COPT_SetIntParam(Logging)", api->COPT_SetIntParam, no_problem, "Logging", 3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(nax::display(refused.error()), "COPT error in COPT_SetIntParam(Logging): code 1");
    const auto calls = fake().calls_of("COPT_SetIntParam");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["name"].string(), "Logging");
    EXPECT_EQ(calls[0]["value"].integer(), 3);
    char buffer[8] = {};
    // A zero return code gives a success value and skips the message lookup.
    EXPECT_TRUE(nax::copt::copt_call(*api, "COPT_GetBanner", api->COPT_GetBanner, buffer, 8));
    EXPECT_EQ(fake().calls_of("COPT_GetRetcodeMsg").size(), 1u);  // asked only for the failure
}

struct CIntCase {
    std::uint64_t value;
    bool fits;
};

class CheckedCIntTest : public ::testing::TestWithParam<CIntCase> {};

TEST_P(CheckedCIntTest, NarrowsUpToIntMax) {
    auto r = nax::copt::checked_c_int(GetParam().value, "variable count");
    if (GetParam().fits) {
        ASSERT_TRUE(r);
        // Widened back to 64 bits so the comparison is unsigned on both sides and shows that no
        // bits were lost.
        EXPECT_EQ(static_cast<std::uint64_t>(*r), GetParam().value);
    } else {
        ASSERT_FALSE(r);
        EXPECT_EQ(nax::display(r.error()), "Invalid input: variable count exceeds COPT's c_int range");
    }
}

// The limit is inclusive at 2147483647, and one more is refused. 4294967296 is 2 to the power 32,
// whose low 32 bits are all zero, so a plain cast would turn it into a harmless-looking 0.
// UINT64_MAX would likewise come out as -1.
INSTANTIATE_TEST_SUITE_P(Values, CheckedCIntTest,
                         ::testing::Values(CIntCase{0, true}, CIntCase{2147483647, true}, CIntCase{2147483648, false},
                                           CIntCase{4294967296, false}, CIntCase{UINT64_MAX, false}));

}  // namespace
