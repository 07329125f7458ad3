/*
 * Checks how batches of constraints become COPT_AddRows calls, using a fake library that records
 * the calls it gets. The tests compare the recorded arguments with the expected compressed rows,
 * bounds and names, for batches given as function objects and as flat arrays. The others check
 * state: a successful add discards the cached solution, while an empty, refused or failed one
 * leaves the model as it was. Each test starts with three variables, so 3 is the first invalid
 * index.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using nax::AtLeast;
using nax::AtMost;
using nax::Equal;
using nax::LinearFunction;
using nax::ScalarFunctionType;
using nax::ScalarSetType;
using test_support::Json;

namespace {

std::vector<std::uint64_t> id_values(const std::vector<nax::ConstrId>& ids) {
    std::vector<std::uint64_t> out;
    for (auto id : ids) out.push_back(id.value);
    return out;
}

class AddConstraintsTest : public test_support::OptimizerTest {
protected:
    void SetUp() override {
        OptimizerTest::SetUp();
        ASSERT_TRUE(opt->add_variables(3, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        // Drops the calls recorded while the variables were added, so that a test counts only its
        // own.
        fake().reset();
    }
    // n constraints x0 <= 1 without names.
    void add_plain(std::size_t n) {
        // Each call adds n rows, which moves the next constraint id, and with it the next default
        // name, up by n.
        std::vector<ScalarFunctionType> functions(n, nax::VariableFunction{0});
        ASSERT_TRUE(opt->add_constraints(std::move(functions), std::vector<ScalarSetType>(n, AtMost{1.0}), std::nullopt));
    }
    Json only_add_rows() const {
        const auto calls = fake().calls_of("COPT_AddRows");
        // Throws instead of using ASSERT_EQ, which returns without a value and so works only in
        // functions returning void; GoogleTest reports the exception as a failure of the test.
        if (calls.size() != 1) throw std::runtime_error("expected one COPT_AddRows call");
        return calls[0];
    }
};

TEST_F(AddConstraintsTest, OneCallPerBatchWithCompressedRows) {
    add_plain(5);
    // Without this, the call made by add_plain would be found too and only_add_rows would throw.
    fake().reset();
    auto ids = opt->add_constraints({LinearFunction{{{0, 1.0}, {2, 3.0}}, 2.0}, LinearFunction{{}, 0.0},
                                     LinearFunction{{{1, -1.0}}, -1.0}},
                                    {AtMost{10.0}, AtLeast{-1.0}, Equal{4.0}}, std::nullopt);
    ASSERT_TRUE(ids) << nax::display(ids.error());
    EXPECT_EQ(id_values(*ids), (std::vector<std::uint64_t>{5, 6, 7}));
    EXPECT_EQ(opt->num_constraints(), 8u);
    const Json call = only_add_rows();
    EXPECT_EQ(call["prob"].integer(), 1);
    EXPECT_EQ(call["n"].integer(), 3);
    // Row 1 has no terms, so it begins at 2, where row 2 begins as well, and only its count of 0
    // tells them apart.
    EXPECT_EQ(call["beg"].integers(), (std::vector<long long>{0, 2, 2}));
    EXPECT_EQ(call["cnt"].integers(), (std::vector<long long>{2, 0, 1}));
    EXPECT_EQ(call["idx"].integers(), (std::vector<long long>{0, 2, 1}));
    EXPECT_EQ(call["val"].numbers(), (std::vector<double>{1.0, 3.0, -1.0}));
    EXPECT_TRUE(call["senses"].is_null());
    // A function's constant moves to the other side: x0 + 3 x2 + 2 <= 10 gives an upper bound of
    // 10 - 2 = 8, and -x1 - 1 = 4 gives 4 + 1 = 5 for both bounds. A side without a limit is
    // passed as 1e30 or -1e30.
    EXPECT_EQ(call["lb"].numbers(), (std::vector<double>{-1e30, -1.0, 5.0}));
    EXPECT_EQ(call["ub"].numbers(), (std::vector<double>{8.0, 1e30, 5.0}));
    EXPECT_EQ(call["names"].strings(), (std::vector<std::string>{"c5", "c6", "c7"}));
}

TEST_F(AddConstraintsTest, RowsWithoutTermsPassNullEntryArrays) {
    ASSERT_TRUE(opt->add_constraints({LinearFunction{}, LinearFunction{{}, 1.0}}, {AtMost{1.0}, AtLeast{0.0}},
                                     nax::NameList{"r", "r"}));
    const Json call = only_add_rows();
    EXPECT_EQ(call["beg"].integers(), (std::vector<long long>{0, 0}));
    EXPECT_EQ(call["cnt"].integers(), (std::vector<long long>{0, 0}));
    EXPECT_TRUE(call["idx"].is_null());
    EXPECT_TRUE(call["val"].is_null());
    // Duplicate names are passed on as given.
    EXPECT_EQ(call["names"].strings(), (std::vector<std::string>{"r", "r"}));
}

TEST_F(AddConstraintsTest, EmptyBatchMakesNoCallAndKeepsTheCache) {
    // Solving first gives the optimizer a result that the empty batch could wrongly discard.
    add_and_solve(0);
    auto ids = opt->add_constraints({}, {}, nax::NameList{});
    ASSERT_TRUE(ids);
    EXPECT_TRUE(ids->empty());
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(3, 0);
}

TEST_F(AddConstraintsTest, SuccessInvalidatesTheCache) {
    add_and_solve(0);
    add_plain(1);
    // The stored result belongs to the model before the new row, so none of it may still be
    // readable.
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_objective_value());
    EXPECT_FALSE(opt->get_var_value(0));
}

TEST_F(AddConstraintsTest, AddConstraintNamesOrDefaults) {
    add_plain(2);
    fake().reset();
    auto named = opt->add_constraint(nax::VariableFunction{1}, Equal{2.0}, "balance");
    auto unnamed = opt->add_constraint(nax::VariableFunction{1}, Equal{2.0}, std::nullopt);
    ASSERT_TRUE(named && unnamed);
    EXPECT_EQ(named->value, 2u);
    EXPECT_EQ(unnamed->value, 3u);
    const auto calls = fake().calls_of("COPT_AddRows");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["names"].strings(), std::vector<std::string>{"balance"});
    // The default name follows the constraint's id, not the number of unnamed ones: the named row
    // took 2, so this one is c3.
    EXPECT_EQ(calls[1]["names"].strings(), std::vector<std::string>{"c3"});
    // A bare variable is sent as a row with one term of coefficient 1.
    EXPECT_EQ(calls[1]["idx"].integers(), std::vector<long long>{1});
    EXPECT_EQ(calls[1]["val"].numbers(), std::vector<double>{1.0});
}

TEST_F(AddConstraintsTest, RefusedRowsChangeNothing) {
    add_plain(1);
    add_and_solve(0);
    // The first row is valid and the second is not, so the whole batch has to be checked before
    // COPT is called.
    auto ids = opt->add_constraints({nax::VariableFunction{0}, nax::VariableFunction{3}}, {AtMost{1.0}, AtMost{1.0}},
                                    std::nullopt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), "Invalid variable index: 3");
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(3, 1);
}

TEST_F(AddConstraintsTest, EmptyFunctionListWithOneSetIsRefused) {
    // An empty function list alone would count as an empty batch and succeed; the lengths must be
    // compared before that shortcut is taken.
    auto ids = opt->add_constraints({}, {AtMost{1.0}}, std::nullopt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), "Invalid input: constraint sets has length 1, expected 0");
    EXPECT_EQ(fake().calls().size(), 0u);
}

TEST_F(AddConstraintsTest, RefusedCallChangesNothing) {
    add_plain(2);
    add_and_solve(0);
    // Here the input is valid and COPT itself reports the error, so the call is made but no
    // constraint may be counted.
    fake().fail("COPT_AddRows", 8, 1);
    auto ids = opt->add_constraints({nax::VariableFunction{0}}, {AtMost{1.0}}, std::nullopt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), "COPT error in COPT_AddRows: code 8");
    expect_unchanged(3, 2);
    auto next = opt->add_constraint(nax::VariableFunction{0}, AtMost{1.0}, std::nullopt);
    ASSERT_TRUE(next);
    // The failed call used up no id: the next row gets 2, right after the two plain ones.
    EXPECT_EQ(next->value, 2u);
}

TEST_F(AddConstraintsTest, FlatBatchMakesTheSameCall) {
    add_plain(2);
    fake().reset();
    // x0 + 3 x2 + 2 <= 10; an empty row; -x1 - 1 = 4
    nax::LinearFunctionArrays batch{{0, 2, 1}, {1.0, 3.0, -1.0}, {2, 2, 3}, {2.0, 0.0, -1.0}};
    // The third array of the batch holds the end of each row's terms: ends 2, 2, 3 give row 0 the
    // entries 0 and 1, row 1 none, and row 2 the entry 2. The call must match the one made for the
    // same rows as function objects, apart from ids and names.
    auto ids = opt->add_linear_constraints(std::move(batch), {AtMost{10.0}, AtLeast{-1.0}, Equal{4.0}}, std::nullopt);
    ASSERT_TRUE(ids) << nax::display(ids.error());
    EXPECT_EQ(id_values(*ids), (std::vector<std::uint64_t>{2, 3, 4}));
    EXPECT_EQ(opt->num_constraints(), 5u);
    const Json call = only_add_rows();
    EXPECT_EQ(call["beg"].integers(), (std::vector<long long>{0, 2, 2}));
    EXPECT_EQ(call["cnt"].integers(), (std::vector<long long>{2, 0, 1}));
    EXPECT_EQ(call["idx"].integers(), (std::vector<long long>{0, 2, 1}));
    EXPECT_EQ(call["lb"].numbers(), (std::vector<double>{-1e30, -1.0, 5.0}));
    EXPECT_EQ(call["ub"].numbers(), (std::vector<double>{8.0, 1e30, 5.0}));
    EXPECT_EQ(call["names"].strings(), (std::vector<std::string>{"c2", "c3", "c4"}));
}

TEST_F(AddConstraintsTest, RefusedFlatBatchChangesNothing) {
    add_plain(1);
    add_and_solve(0);
    // The ends 1 and 2 give each row one term, and the second row's term names variable 3, which
    // does not exist.
    nax::LinearFunctionArrays batch{{0, 3}, {1.0, 1.0}, {1, 2}, {0.0, 0.0}};
    auto ids = opt->add_linear_constraints(std::move(batch), {AtMost{1.0}, AtMost{1.0}}, std::nullopt);
    ASSERT_FALSE(ids);
    EXPECT_EQ(nax::display(ids.error()), "Invalid variable index: 3");
    EXPECT_EQ(fake().calls().size(), 0u);
    expect_unchanged(3, 1);
}

}  // namespace
