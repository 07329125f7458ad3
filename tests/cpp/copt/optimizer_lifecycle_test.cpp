/*
 * Follows a COPT problem from creation to deletion and checks that updating or invalidating
 * touches only what it should. An optimizer shares ownership of its environment and of the
 * library's function table, and the environment shares the table as well, so the use counts show
 * who still holds what. Problems must be deleted before their environment, which goes with its
 * last owner. The fake library's lifecycle log gives the order of these events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/optimizer.hpp"

using nax::copt::CoptOptimizer;

namespace {

using LifecycleTest = test_support::FakeCoptTest;

TEST_F(LifecycleTest, NewCreatesOneProblemInTheEnvironment) {
    auto env = make_env();
    auto opt = CoptOptimizer::New(env);
    ASSERT_TRUE(opt) << nax::display(opt.error());
    // Before a solve the counts are zero and the status, objective value and variable values are
    // all empty.
    EXPECT_EQ(opt->num_variables(), 0u);
    EXPECT_EQ(opt->num_constraints(), 0u);
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_objective_value());
    EXPECT_FALSE(opt->get_var_value(0));
    // One reference is the local env, the other is held by the new optimizer.
    EXPECT_EQ(env.use_count(), 2);
    const auto created = fake().calls_of("COPT_CreateProb");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["env"].integer(), 1);
    EXPECT_EQ(fake().live_probs(), 1);
}

// One way for problem creation to fail. The message, when set, is scripted for code 7, so it only
// matters together with mode 0.
struct CreateProbFailure {
    int mode;  // fakecopt_set_create_mode; 0: scripted failure code 7
    const char* message;
    std::string text;
};

class CreateProbFailureTest : public test_support::FakeCoptTest,
                              public ::testing::WithParamInterface<CreateProbFailure> {};

TEST_P(CreateProbFailureTest, ReleasesEverythingItTook) {
    auto env = make_env();
    if (GetParam().mode == 0) fake().fail("COPT_CreateProb", 7, 1);
    else fake().set_create_mode("COPT_CreateProb", GetParam().mode);
    if (GetParam().message) fake().set_message(7, GetParam().message);
    auto opt = CoptOptimizer::New(env);
    // Back to normal creation before the checks, because the last line of the test creates another
    // optimizer in the same environment and expects it to work.
    fake().set_create_mode("COPT_CreateProb", 0);
    ASSERT_FALSE(opt);
    EXPECT_EQ(nax::display(opt.error()), GetParam().text);
    EXPECT_EQ(fake().live_probs(), 0);
    // Only the local reference is left, so the failed New kept no share of the environment.
    EXPECT_EQ(env.use_count(), 1);
    EXPECT_EQ(api.use_count(), 2);  // ours and the environment's
    // A failed creation does not mark the environment as poisoned, so one bad attempt does not
    // block later ones.
    EXPECT_FALSE(env->poisoned());
    EXPECT_TRUE(CoptOptimizer::New(env)) << "the environment stays usable";
}

// The second row shows that COPT's message is trimmed and added after the code. In the last row
// the call reports success but yields no problem; there is no failing code to quote, so the error
// is a backend state error instead.
INSTANTIATE_TEST_SUITE_P(
    Modes, CreateProbFailureTest,
    ::testing::Values(CreateProbFailure{0, nullptr, "COPT error in COPT_CreateProb: code 7"},
                      CreateProbFailure{0, " too many problems ", "COPT error in COPT_CreateProb: code 7: too many problems"},
                      CreateProbFailure{2, nullptr, "COPT error in COPT_CreateProb: code 99"},
                      CreateProbFailure{1, nullptr,
                                        "Backend state error: COPT_CreateProb succeeded without returning a problem"}));

TEST_F(LifecycleTest, ProblemsGoBeforeTheirSharedEnvironment) {
    auto env = make_env();
    auto first = CoptOptimizer::New(env);
    auto second = CoptOptimizer::New(env);
    ASSERT_TRUE(first && second);
    env.reset();  // the Env object goes first; the models keep the environment
    EXPECT_EQ(fake().live_envs(), 1);
    {
        // Moving into a local ends the first problem's life at the closing brace. The moved-from
        // object in first is still alive but no longer owns the problem.
        CoptOptimizer dropped = std::move(*first);
    }
    // The second optimizer still needs the environment, so deleting the first problem must not
    // release it.
    EXPECT_EQ(fake().live_envs(), 1);
    {
        CoptOptimizer dropped = std::move(*second);
    }
    EXPECT_EQ(fake().lifecycle(), (std::vector<std::string>{"create_env 1", "create_prob 1 env 1", "create_prob 2 env 1",
                                                            "delete_prob 1", "delete_prob 2", "delete_env 1"}));
}

TEST_F(LifecycleTest, LastOptimizerReleasesEnvironmentThenLibraryTable) {
    // The environment is passed as a temporary, which leaves the optimizer as its only owner once
    // New returns.
    auto opt = CoptOptimizer::New(make_env());
    ASSERT_TRUE(opt);
    EXPECT_EQ(api.use_count(), 3);  // ours, the environment's, the optimizer's
    { CoptOptimizer dropped = std::move(*opt); }
    // The moved-from opt still exists here, so a count of 1 also shows that the move left it no
    // share of the table.
    EXPECT_EQ(api.use_count(), 1);
    EXPECT_EQ(fake().lifecycle(),
              (std::vector<std::string>{"create_env 1", "create_prob 1 env 1", "delete_prob 1", "delete_env 1"}));
    const auto deleted = fake().calls_of("COPT_DeleteProb");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["prob"].integer(), 1);
}

TEST_F(LifecycleTest, MovedOptimizerKeepsStateAndDeletesOnce) {
    auto opt = CoptOptimizer::New(make_env());
    ASSERT_TRUE(opt);
    ASSERT_TRUE(opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(opt->optimize());
    {
        // The variable count and the cached solution travel with the move. The single delete
        // counted below comes from moved, when its block ends.
        CoptOptimizer moved(std::move(*opt));
        EXPECT_EQ(moved.num_variables(), 2u);
        EXPECT_TRUE(moved.get_var_value(1));
    }
    EXPECT_EQ(fake().call_count("COPT_DeleteProb"), 1);
}

using UpdateTest = test_support::OptimizerTest;

TEST_F(UpdateTest, CallsUpdateOnceAndKeepsTheEmptyCache) {
    ASSERT_TRUE(opt->update());
    const auto updates = fake().calls_of("COPT_Update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["prob"].integer(), 1);
    // COPT_Update is the whole log: updating reads nothing back, and without an earlier solve the
    // status stays empty.
    EXPECT_EQ(fake().calls().size(), 1u);
    EXPECT_FALSE(opt->status());
}

// Updating does not count as a change to the model, so results from the last solve stay readable,
// unlike after a new objective.
TEST_F(UpdateTest, KeepsACachedSolution) {
    add_and_solve(2);
    ASSERT_TRUE(opt->update());
    expect_unchanged(2, 0);
}

TEST_F(UpdateTest, FailureReportsTheCodeAndChangesNothing) {
    add_and_solve(1);
    fake().fail("COPT_Update", 12, 1);
    // Text scripted for the same code ends up after the second colon of the error.
    fake().set_message(12, "stale");
    auto r = opt->update();
    ASSERT_FALSE(r);
    EXPECT_EQ(nax::display(r.error()), "COPT error in COPT_Update: code 12: stale");
    expect_unchanged(1, 0);
}

TEST_F(UpdateTest, InvalidateSolutionClearsOnlyTheCache) {
    add_and_solve(2);
    // Works on the optimizer's own cache alone: the variables stay and COPT is not called.
    opt->invalidate_solution();
    EXPECT_FALSE(opt->status());
    EXPECT_FALSE(opt->get_var_value(0));
    EXPECT_FALSE(opt->get_objective_value());
    EXPECT_EQ(opt->num_variables(), 2u);
    EXPECT_EQ(fake().calls().size(), 0u);
}

}  // namespace
