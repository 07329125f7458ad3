// The adapter's one check of the ids its own operations take: an id past the
// end is OutOfRange with the text the module raises as IndexError, found before
// anything else (no COPT call, not even the lookup of a missing entry point),
// while every other refusal keeps its described text as Refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

namespace {

using Change = std::function<nax::OpStatus(nax::copt::CoptOptimizer&)>;

struct IdCase {
    const char* name;
    Change change;
    const char* message;
};

class IdRangeTest : public test_support::OptimizerTest, public ::testing::WithParamInterface<IdCase> {
protected:
    // Three variables and two rows, on the variant without the optional entry points.
    void SetUp() override {
        test_support::OptimizerTest::SetUp();
        ASSERT_TRUE(opt->add_variables(3, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        std::vector<nax::ScalarFunctionType> rows(2, nax::VariableFunction{0});
        ASSERT_TRUE(opt->add_constraints(std::move(rows), {nax::AtMost{1.0}, nax::AtMost{2.0}}, std::nullopt));
        fake().reset();
    }
};

TEST_P(IdRangeTest, AnIdPastTheEndIsOutOfRangeBeforeAnythingElse) {
    const nax::OpStatus done = GetParam().change(*opt);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind, nax::ErrorKind::OutOfRange);
    EXPECT_EQ(done.error().message, GetParam().message);
    EXPECT_TRUE(fake().call_names().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, IdRangeTest,
    ::testing::Values(
        IdCase{"VariableBounds", [](auto& o) { return o.set_variable_bounds(3, 0.0, 1.0); },
               "variable index 3 is out of range (the model has 3 variables)"},
        IdCase{"VariablesBounds", [](auto& o) { return o.set_variables_bounds({0, 7}, std::nullopt, std::nullopt); },
               "variable index 7 is out of range (the model has 3 variables)"},
        IdCase{"VariableType", [](auto& o) { return o.set_variable_type(5, U'Q'); },
               "variable index 5 is out of range (the model has 3 variables)"},
        IdCase{"ConstraintBounds", [](auto& o) { return o.set_constraint_bounds(2, 1.0, 0.0); },
               "constraint index 2 is out of range (the model has 2 constraints)"},
        // The row is checked before the column.
        IdCase{"CoefficientRow", [](auto& o) { return o.set_coefficient(2, 3, 1.0); },
               "constraint index 2 is out of range (the model has 2 constraints)"},
        IdCase{"CoefficientColumn", [](auto& o) { return o.set_coefficient(0, 3, 1.0); },
               "variable index 3 is out of range (the model has 3 variables)"},
        IdCase{"ObjectiveCoefficient", [](auto& o) { return o.set_objective_coefficient(3, 1.0); },
               "variable index 3 is out of range (the model has 3 variables)"},
        IdCase{"MipStart", [](auto& o) { return o.set_mip_start({4}, {1.0, 2.0}); },
               "variable index 4 is out of range (the model has 3 variables)"},
        IdCase{"VariableIds",
               [](auto& o) { return o.check_variable_ids(std::vector<std::uint64_t>{2, 0, 3, 9}); },
               "variable index 3 is out of range (the model has 3 variables)"},
        IdCase{"ConstraintIds", [](auto& o) { return o.check_constraint_ids(std::vector<std::uint64_t>{1, 2}); },
               "constraint index 2 is out of range (the model has 2 constraints)"}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

TEST_F(IdRangeTest, IdsInRangePassAndOtherRefusalsKeepTheirText) {
    EXPECT_TRUE(opt->check_variable_ids(std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_TRUE(opt->check_constraint_ids(std::vector<std::uint64_t>{}));
    const nax::OpStatus missing = opt->set_variable_bounds(2, 0.0, 1.0);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, nax::ErrorKind::Refused);
    EXPECT_EQ(missing.error().message, "COPT library " + test_support::fake_library("ok").string() + " does not provide COPT_SetColLower");
}

}  // namespace
