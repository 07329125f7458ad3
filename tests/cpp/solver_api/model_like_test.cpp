// The two operations ModelLike provides, checked against a small adapter that
// records what it receives and returns a scripted result.
#include <gtest/gtest.h>

#include "nax/solver_api/optimizer.hpp"

namespace {

// Passes itself to ModelLike as the template argument, so the base can call the batch methods
// defined here. The single-item add_variable and add_constraint that the tests call are inherited;
// these batch methods are what they end up in.
class ScriptedAdapter : public nax::ModelLike<ScriptedAdapter> {
public:
    // Records the arguments before looking at failure, so they can be inspected after a refused
    // call too. The result comes from var_ids whatever n is, which lets a test return the wrong
    // number of ids.
    nax::Result<std::vector<nax::VarId>> add_variables(std::uint64_t n, std::optional<nax::NameType> names,
                                                       std::optional<nax::VarTypeList> vtypes,
                                                       std::optional<nax::BoundsType> lbs,
                                                       std::optional<nax::BoundsType> ubs,
                                                       nax::BeforeAdd* before_add) {
        got_n = n;
        got_before_add = before_add;
        got_names = std::move(names);
        got_vtypes = std::move(vtypes);
        got_lbs = std::move(lbs);
        got_ubs = std::move(ubs);
        if (failure) return std::unexpected(*failure);
        return var_ids;
    }
    // Works like add_variables but gets no count, so the tests check the sizes of the recorded
    // vectors instead.
    nax::Result<std::vector<nax::ConstrId>> add_constraints(std::vector<nax::ScalarFunctionType> functions,
                                                            std::vector<nax::ScalarSetType> sets,
                                                            std::optional<nax::NameList> names,
                                                            nax::BeforeAdd* before_add) {
        got_functions = std::move(functions);
        got_before_add = before_add;
        got_sets = std::move(sets);
        got_row_names = std::move(names);
        if (failure) return std::unexpected(*failure);
        return constr_ids;
    }

    // While set, both batch methods return a copy of it, so it stays in force for later calls on
    // the same adapter.
    std::optional<nax::NaxError> failure;
    // Not 0, so a test that gets 4 back knows that the id came from the adapter and is not a
    // default value.
    std::vector<nax::VarId> var_ids{nax::VarId{4}};
    std::vector<nax::ConstrId> constr_ids{nax::ConstrId{9}};

    // Starts at 0, so reading 1 proves that the batch method was called.
    std::uint64_t got_n = 0;
    std::optional<nax::NameType> got_names;
    std::optional<nax::VarTypeList> got_vtypes;
    std::optional<nax::BoundsType> got_lbs, got_ubs;
    std::vector<nax::ScalarFunctionType> got_functions;
    std::vector<nax::ScalarSetType> got_sets;
    std::optional<nax::NameList> got_row_names;
    nax::BeforeAdd* got_before_add = nullptr;
};

// The arguments must arrive as lists, not as SingleName or ScalarBound; std::get throws if the
// other alternative is held. For names this matters, because a batch numbers a SingleName: "y"
// would become "y_0".
TEST(AddVariable, WrapsEachGivenArgumentAsOneElementList) {
    ScriptedAdapter adapter;
    auto id = adapter.add_variable("y", U'B', 0.5, 2.0);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value, 4u);
    EXPECT_EQ(adapter.got_n, 1u);
    ASSERT_TRUE(adapter.got_names);
    EXPECT_EQ(std::get<nax::NameList>(*adapter.got_names), nax::NameList{"y"});
    EXPECT_EQ(adapter.got_vtypes, nax::VarTypeList{U'B'});
    EXPECT_EQ(std::get<nax::BoundList>(*adapter.got_lbs), nax::BoundList{0.5});
    EXPECT_EQ(std::get<nax::BoundList>(*adapter.got_ubs), nax::BoundList{2.0});
}

// An absent argument must not turn into a list with a made-up value, since the batch method is the
// one that chooses defaults.
TEST(AddVariable, LeavesAbsentArgumentsAbsent) {
    ScriptedAdapter adapter;
    ASSERT_TRUE(adapter.add_variable(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(adapter.got_n, 1u);
    EXPECT_FALSE(adapter.got_names);
    EXPECT_FALSE(adapter.got_vtypes);
    EXPECT_FALSE(adapter.got_lbs);
    EXPECT_FALSE(adapter.got_ubs);
}

TEST(AddVariable, PassesFailureOnUnchanged) {
    ScriptedAdapter adapter;
    // The adapter does not compare bounds itself. The error is scripted, and the test checks that
    // it comes through with its text intact.
    adapter.failure = nax::InvalidInput{"variable 0 has lower bound 2 greater than upper bound 1"};
    auto id = adapter.add_variable(std::nullopt, std::nullopt, 2.0, 1.0);
    ASSERT_FALSE(id);
    EXPECT_EQ(nax::display(id.error()), "Invalid input: variable 0 has lower bound 2 greater than upper bound 1");
}

// The parameter is the number of ids the adapter returns.
class AddVariableReturnedLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AddVariableReturnedLength, RefusesAnythingButOneIdentifier) {
    ScriptedAdapter adapter;
    // Replaces the default single id with as many as the parameter says, here 0 or 2, one case on
    // each side of the required 1.
    adapter.var_ids.assign(GetParam(), nax::VarId{0});
    auto id = adapter.add_variable(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(nax::display(id.error()),
              "Invalid input: returned variable IDs has length " + std::to_string(GetParam()) + ", expected 1");
}

INSTANTIATE_TEST_SUITE_P(Lengths, AddVariableReturnedLength, ::testing::Values(0u, 2u));

TEST(AddConstraint, WrapsFunctionSetAndName) {
    ScriptedAdapter adapter;
    // One term, 2.0 times variable 1, plus the constant 3.0. The constant is not moved into the
    // set: the limit must arrive as 12.0, not as 9.0.
    auto id = adapter.add_constraint(nax::LinearFunction{{{1, 2.0}}, 3.0}, nax::AtMost{12.0}, "cap");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value, 9u);
    ASSERT_EQ(adapter.got_functions.size(), 1u);
    const auto& f = std::get<nax::LinearFunction>(adapter.got_functions[0]);
    ASSERT_EQ(f.terms.size(), 1u);
    EXPECT_EQ(f.terms[0].variable, 1u);
    EXPECT_EQ(f.constant, 3.0);
    ASSERT_EQ(adapter.got_sets.size(), 1u);
    EXPECT_EQ(std::get<nax::AtMost>(adapter.got_sets[0]).value, 12.0);
    EXPECT_EQ(adapter.got_row_names, nax::NameList{"cap"});
}

TEST(AddConstraint, LeavesAbsentNameAbsentAndPassesFailureOn) {
    ScriptedAdapter adapter;
    ASSERT_TRUE(adapter.add_constraint(nax::VariableFunction{0}, nax::Equal{1.0}, std::nullopt));
    EXPECT_FALSE(adapter.got_row_names);
    // The same adapter succeeds first and fails from here on, so both outcomes are checked with
    // one object.
    adapter.failure = nax::InvalidVariableIndex{3};
    auto id = adapter.add_constraint(nax::VariableFunction{3}, nax::Equal{1.0}, std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(nax::display(id.error()), "Invalid variable index: 3");
}

TEST(AddConstraint, RefusesAnythingButOneIdentifier) {
    ScriptedAdapter adapter;
    adapter.constr_ids = {nax::ConstrId{0}, nax::ConstrId{1}};
    auto id = adapter.add_constraint(nax::VariableFunction{0}, nax::Equal{1.0}, std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(nax::display(id.error()), "Invalid input: returned constraint IDs has length 2, expected 1");
}

// A hook that does nothing. The adapter stores its pointer and never calls ready, so only its
// address matters.
class NoAnswer final : public nax::BeforeAdd {
public:
    void ready(std::uint64_t, std::uint64_t) override {}
};

TEST(SingleItemOperations, HandTheirBeforeAddToTheBatch) {
    ScriptedAdapter adapter;
    NoAnswer hook;
    ASSERT_TRUE(adapter.add_variable(std::nullopt, std::nullopt, std::nullopt, std::nullopt, &hook));
    EXPECT_EQ(adapter.got_before_add, &hook);
    // Cleared so that the pointer left by add_variable cannot make the add_constraint check below
    // pass.
    adapter.got_before_add = nullptr;
    ASSERT_TRUE(adapter.add_constraint(nax::VariableFunction{0}, nax::Equal{1.0}, std::nullopt, &hook));
    EXPECT_EQ(adapter.got_before_add, &hook);
}

}  // namespace
