/*
 * Checks how an optimizer attribute and its value become one COPT parameter call, or an error
 * before any call. The type held by the value picks the integer or the floating-point setter.
 * Typed attributes accept one type and map to a fixed parameter, while raw ones pass their name on
 * unchanged. Each accepted setting runs twice, once with the call succeeding and once with COPT
 * refusing it. Changing a parameter must leave the cached solution alone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using nax::AttrValue;
using nax::OptimizerAttr;
using nax::RawAttr;
using nax::SilentAttr;
using nax::TimeLimitAttr;
using test_support::Json;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One setting with the call it should cause: the setter, the parameter name and the value that
// reaches COPT.
struct AcceptedSetting {
    std::string label;
    OptimizerAttr attr;
    AttrValue value;
    std::string entry_point;
    std::string name;
    // A double serves both setters, since it holds every 32-bit integer exactly, including the two
    // limits in the table.
    double sent;
    // Differs by attribute kind: typed ones put the parameter name in the brackets, raw ones only
    // the word Raw.
    std::string failure_context;
};

class AcceptedSettingTest : public test_support::OptimizerTest,
                            public ::testing::WithParamInterface<AcceptedSetting> {};

TEST_P(AcceptedSettingTest, MakesOneCallOnTheProblem) {
    // Solving first gives expect_unchanged a cached solution to look for, and it leaves an empty
    // log, so the single entry below belongs to the attribute call.
    add_and_solve(1);
    ASSERT_TRUE(opt->set_optimizer_attr(GetParam().attr, GetParam().value));
    const Json calls = fake().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["fn"].string(), GetParam().entry_point);
    EXPECT_EQ(calls[0]["prob"].integer(), 1);
    EXPECT_EQ(calls[0]["name"].string(), GetParam().name);
    // Zero compares equal to minus zero, so the TimeLimitMinusZero row accepts either sign.
    EXPECT_EQ(calls[0]["value"].number(), GetParam().sent);
    expect_unchanged(1, 0);
}

// Runs the same rows again with the setter returning code 2. The text must carry the context as
// well as COPT's message, so a user can tell which setter refused.
TEST_P(AcceptedSettingTest, RefusalByCoptNamesTheSetter) {
    fake().fail(GetParam().entry_point.c_str(), 2, 1);
    fake().set_message(2, "unknown parameter");
    auto r = opt->set_optimizer_attr(GetParam().attr, GetParam().value);
    ASSERT_FALSE(r);
    EXPECT_EQ(nax::display(r.error()), "COPT error in " + GetParam().failure_context + ": code 2: unknown parameter");
}

// Silent is the reverse of Logging, so true sends 0 and false sends 1. For raw attributes the
// value type alone decides: integers and booleans go to COPT_SetIntParam, floating-point values to
// COPT_SetDblParam. An integer 3 for TimeLimit therefore still uses the integer setter. Raw names
// are not interpreted: "silent" is not turned into Logging, and an empty name is passed on. The
// range check is inclusive, so -2147483648 and 2147483647 are both sent. A negative raw RelGap
// goes through, since raw values get no sign check.
INSTANTIATE_TEST_SUITE_P(
    Settings, AcceptedSettingTest,
    ::testing::Values(
        AcceptedSetting{"SilentTrue", SilentAttr{}, true, "COPT_SetIntParam", "Logging", 0, "COPT_SetIntParam(Logging)"},
        AcceptedSetting{"SilentFalse", SilentAttr{}, false, "COPT_SetIntParam", "Logging", 1, "COPT_SetIntParam(Logging)"},
        AcceptedSetting{"TimeLimit", TimeLimitAttr{}, 10.0, "COPT_SetDblParam", "TimeLimit", 10.0,
                        "COPT_SetDblParam(TimeLimit)"},
        AcceptedSetting{"TimeLimitZero", TimeLimitAttr{}, 0.0, "COPT_SetDblParam", "TimeLimit", 0.0,
                        "COPT_SetDblParam(TimeLimit)"},
        AcceptedSetting{"TimeLimitMinusZero", TimeLimitAttr{}, -0.0, "COPT_SetDblParam", "TimeLimit", 0.0,
                        "COPT_SetDblParam(TimeLimit)"},
        AcceptedSetting{"TimeLimitHuge", TimeLimitAttr{}, 1e300, "COPT_SetDblParam", "TimeLimit", 1e300,
                        "COPT_SetDblParam(TimeLimit)"},
        AcceptedSetting{"RawInt", RawAttr{"Logging"}, std::int64_t{4}, "COPT_SetIntParam", "Logging", 4,
                        "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawLoggingZeroLikeSilent", RawAttr{"Logging"}, std::int64_t{0}, "COPT_SetIntParam", "Logging", 0,
                        "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawIntMin", RawAttr{"Threads"}, std::int64_t{-2147483648LL}, "COPT_SetIntParam", "Threads",
                        -2147483648.0, "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawIntMax", RawAttr{"Threads"}, std::int64_t{2147483647}, "COPT_SetIntParam", "Threads",
                        2147483647.0, "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawBoolTrue", RawAttr{"Presolve"}, true, "COPT_SetIntParam", "Presolve", 1,
                        "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawBoolFalse", RawAttr{"Presolve"}, false, "COPT_SetIntParam", "Presolve", 0,
                        "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawFloatNegative", RawAttr{"RelGap"}, -5.0, "COPT_SetDblParam", "RelGap", -5.0,
                        "COPT_SetDblParam(Raw)"},
        AcceptedSetting{"RawIntForDoubleParameter", RawAttr{"TimeLimit"}, std::int64_t{3}, "COPT_SetIntParam",
                        "TimeLimit", 3, "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawLowerCaseSilent", RawAttr{"silent"}, std::int64_t{1}, "COPT_SetIntParam", "silent", 1,
                        "COPT_SetIntParam(Raw)"},
        AcceptedSetting{"RawEmptyName", RawAttr{""}, 1.5, "COPT_SetDblParam", "", 1.5, "COPT_SetDblParam(Raw)"}),
    [](const auto& info) { return info.param.label; });

// A setting that is turned down before COPT is asked. The text leaves out the "Invalid input: "
// prefix, which the test adds.
struct RefusedSetting {
    std::string label;
    OptimizerAttr attr;
    AttrValue value;
    std::string text;
};

class RefusedSettingTest : public test_support::OptimizerTest,
                           public ::testing::WithParamInterface<RefusedSetting> {};

TEST_P(RefusedSettingTest, FailsWithoutCallingCopt) {
    auto r = opt->set_optimizer_attr(GetParam().attr, GetParam().value);
    ASSERT_FALSE(r);
    // Checks the error's type as well as its text, so callers can tell a bad argument from a
    // refusal by COPT.
    ASSERT_TRUE(std::holds_alternative<nax::InvalidInput>(r.error()));
    EXPECT_EQ(nax::display(r.error()), "Invalid input: " + GetParam().text);
    EXPECT_EQ(fake().calls().size(), 0u);
}

// Types are not converted: TimeLimit refuses the integer 10 although 10.0 is accepted, and Silent
// refuses 1. The integer rows lie one step outside the 32-bit range on either side. TimeLimit must
// be finite and at least 0, whereas a raw floating-point value only has to be finite.
// RawNulNameBeforeValue has two faults, a NUL in the name and a NaN value, and shows that the name
// is checked first. Its string is built with an explicit length of 8, because the constructor
// without one would stop at the NUL and yield "Log".
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettingTest,
    ::testing::Values(
        RefusedSetting{"SilentInt", SilentAttr{}, std::int64_t{1}, "Silent requires a boolean value"},
        RefusedSetting{"SilentFloat", SilentAttr{}, 1.0, "Silent requires a boolean value"},
        RefusedSetting{"TimeLimitInt", TimeLimitAttr{}, std::int64_t{10}, "TimeLimit requires a floating-point value"},
        RefusedSetting{"TimeLimitBool", TimeLimitAttr{}, true, "TimeLimit requires a floating-point value"},
        RefusedSetting{"TimeLimitNegative", TimeLimitAttr{}, -1.0, "TimeLimit must be finite and nonnegative"},
        RefusedSetting{"TimeLimitInf", TimeLimitAttr{}, kInf, "TimeLimit must be finite and nonnegative"},
        RefusedSetting{"TimeLimitNaN", TimeLimitAttr{}, kNaN, "TimeLimit must be finite and nonnegative"},
        RefusedSetting{"RawIntTooLarge", RawAttr{"Logging"}, std::int64_t{2147483648LL},
                       "raw COPT integer parameter exceeds c_int range"},
        RefusedSetting{"RawIntTooSmall", RawAttr{"Logging"}, std::int64_t{-2147483649LL},
                       "raw COPT integer parameter exceeds c_int range"},
        RefusedSetting{"RawFloatInf", RawAttr{"RelGap"}, kInf,
                       "raw COPT floating-point parameter must be finite, got inf"},
        RefusedSetting{"RawFloatMinusInf", RawAttr{"RelGap"}, -kInf,
                       "raw COPT floating-point parameter must be finite, got -inf"},
        RefusedSetting{"RawFloatNaN", RawAttr{"RelGap"}, kNaN,
                       "raw COPT floating-point parameter must be finite, got NaN"},
        RefusedSetting{"RawNulNameBeforeValue", RawAttr{std::string("Log\0ging", 8)}, kNaN,
                       "raw COPT parameter name contains an embedded NUL byte"},
        RefusedSetting{"RawNulNameWithBool", RawAttr{std::string("\0", 1)}, true,
                       "raw COPT parameter name contains an embedded NUL byte"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
