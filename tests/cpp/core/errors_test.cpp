/*
 * Checks the sentence that nax::display builds for each kind of error listed, the position of some
 * alternatives within NaxError, and two ways of producing errors: the invalid_input helper and the
 * conversion of a failed Status to an OpStatus.
 */
#include <gtest/gtest.h>

#include <string>

#include "nax/core/errors.hpp"
#include "nax/core/op_error.hpp"

namespace {

struct DisplayCase {
    nax::NaxError error;
    std::string text;
};

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTest, ShowsTheAlternativesOwnSentence) { EXPECT_EQ(nax::display(GetParam().error), GetParam().text); }

// The rows also fix number formatting: 3.0 is shown as 3 while 2.5 keeps its fraction, and
// 18446744073709551615, the largest 64-bit unsigned value, must not turn negative. NativeCode ends
// after the code, with no trailing colon. Other adds no prefix, so an empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Alternatives, DisplayTest,
    ::testing::Values(
        DisplayCase{nax::UnsupportedConstraint{"Linear", "Between"},
                    "Unsupported constraint: function=Linear, set=Between"},
        DisplayCase{nax::AddConstraintNotAllowed{}, "Add constraint not allowed"},
        DisplayCase{nax::UnsupportedAttribute{}, "Unsupported attribute"},
        DisplayCase{nax::SetAttributeNotAllowed{}, "Setting attribute not allowed (read-only or derived)"},
        DisplayCase{nax::ScalarFunctionConstantNotZero{2.5}, "Scalar function constant not zero: 2.5"},
        DisplayCase{nax::ScalarFunctionConstantNotZero{3.0}, "Scalar function constant not zero: 3"},
        DisplayCase{nax::InvalidInput{"variable count exceeds COPT's c_int range"},
                    "Invalid input: variable count exceeds COPT's c_int range"},
        DisplayCase{nax::InvalidVariableIndex{7}, "Invalid variable index: 7"},
        DisplayCase{nax::InvalidVariableIndex{18446744073709551615ull}, "Invalid variable index: 18446744073709551615"},
        DisplayCase{nax::InvalidName{"variable name contains an embedded NUL byte"},
                    "Invalid name: variable name contains an embedded NUL byte"},
        DisplayCase{nax::BackendState{"COPT environment lock is poisoned"},
                    "Backend state error: COPT environment lock is poisoned"},
        DisplayCase{nax::BackendProtocol{"bad reply"}, "Backend protocol error: bad reply"},
        DisplayCase{nax::NativeCode{"COPT", "COPT_Solve", 3}, "COPT error in COPT_Solve: code 3"},
        DisplayCase{nax::NativeCode{"COPT", "COPT_SetIntParam(Raw)", -2},
                    "COPT error in COPT_SetIntParam(Raw): code -2"},
        DisplayCase{nax::Other{"COPT error in COPT_AddRows: code 7: bad rows"},
                    "COPT error in COPT_AddRows: code 7: bad rows"},
        DisplayCase{nax::Other{""}, ""}));

// Inserting an alternative ahead of one of these shifts its index and fails here, so new
// alternatives belong after the existing ones.
TEST(NaxError, AlternativesKeepTheirIndex) {
    EXPECT_EQ(nax::NaxError(nax::UnsupportedConstraint{"f", "s"}).index(), 0u);
    EXPECT_EQ(nax::NaxError(nax::InvalidInput{}).index(), 5u);
    EXPECT_EQ(nax::NaxError(nax::NativeCode{"COPT", "x", 1}).index(), 10u);
    EXPECT_EQ(nax::NaxError(nax::Other{}).index(), 11u);
}

TEST(InvalidInputHelper, BuildsInvalidInput) {
    // The helper returns a wrapper whose error() holds the NaxError, not the bare error.
    auto error = nax::invalid_input("bad");
    ASSERT_TRUE(std::holds_alternative<nax::InvalidInput>(error.error()));
    EXPECT_EQ(nax::display(error.error()), "Invalid input: bad");
}

TEST(OpError, ADescribedErrorKeepsItsTextAsRefused) {
    // The conversion happens in this initialization. The typed alternative becomes a kind and a
    // message, so the index 7 is checked as part of the text.
    const nax::OpStatus done = nax::Status(std::unexpected<nax::NaxError>(nax::InvalidVariableIndex{7}));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind, nax::ErrorKind::Refused);
    EXPECT_EQ(done.error().message, "Invalid variable index: 7");
}

}  // namespace
