/*
 * Checks who owns a COPT environment and when it is deleted, using a fake library that records
 * calls and counts live handles. CoptEnv keeps a reference to the api as well as its handle, so an
 * api use count back at 1 shows that nothing is still held. The later tests cover the shared
 * environment, whose lock becomes poisoned when an exception leaves a scope holding its guard,
 * after which no optimizer can be created on it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fakecopt.hpp"
#include "nax/copt/env.hpp"
#include "nax/copt/optimizer.hpp"

using nax::copt::CoptEnv;
using nax::copt::CoptOptimizer;

namespace {

using EnvTest = test_support::FakeCoptTest;

TEST_F(EnvTest, CreatesAndDeletesOneEnvironment) {
    {
        auto env = CoptEnv::New(api);
        ASSERT_TRUE(env) << nax::display(env.error());
        EXPECT_NE(env->raw(), nullptr);
        EXPECT_EQ(env->api(), api);
        EXPECT_EQ(fake().live_envs(), 1);
        // One reference belongs to the fixture and one to the environment, which keeps the library
        // loaded while its handle exists.
        EXPECT_EQ(api.use_count(), 2);
    }
    EXPECT_EQ(fake().live_envs(), 0);
    EXPECT_EQ(api.use_count(), 1);
    EXPECT_EQ(fake().lifecycle(), (std::vector<std::string>{"create_env 1", "delete_env 1"}));
    const auto deletes = fake().calls_of("COPT_DeleteEnv");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]["env"].integer(), 1);
}

TEST_F(EnvTest, MovedEnvironmentIsDeletedOnce) {
    {
        auto env = CoptEnv::New(api);
        ASSERT_TRUE(env);
        // Ownership passes through three objects that are all destroyed at the end of this scope.
        // A moved-from environment holds a null handle, so only the last one deletes.
        CoptEnv moved(std::move(*env));
        CoptEnv assigned = std::move(moved);
        EXPECT_EQ(moved.raw(), nullptr);
        EXPECT_NE(assigned.raw(), nullptr);
    }
    EXPECT_EQ(fake().call_count("COPT_DeleteEnv"), 1);
}

TEST_F(EnvTest, MoveAssignmentDeletesTheEnvironmentItReplaces) {
    auto first = CoptEnv::New(api);
    auto second = CoptEnv::New(api);
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    // The replaced environment is deleted by the assignment itself, not at the end of the test;
    // the one still alive is the second.
    EXPECT_EQ(fake().live_envs(), 1);
    EXPECT_EQ(fake().lifecycle().back(), "delete_env 1");
}

struct CreateEnvFailure {
    int mode;  // fakecopt_set_create_mode; 0: scripted failure code 5
    // Null scripts no message, so the error text ends after the code.
    const char* message;
    std::string text;
};

class CreateEnvFailureTest : public test_support::FakeCoptTest,
                             public ::testing::WithParamInterface<CreateEnvFailure> {};

TEST_P(CreateEnvFailureTest, LeavesNothingAllocated) {
    if (GetParam().mode == 0) fake().fail("COPT_CreateEnv", 5, 1);
    else fake().set_create_mode("COPT_CreateEnv", GetParam().mode);
    // Messages are registered per return code: mode 2 fails with 99, the scripted failure with 5.
    if (GetParam().message) fake().set_message(GetParam().mode == 2 ? 99 : 5, GetParam().message);
    auto env = CoptEnv::New(api);
    ASSERT_FALSE(env);
    EXPECT_EQ(nax::display(env.error()), GetParam().text);
    // Matters most for mode 2, where the failed call did create an environment that has to be
    // deleted.
    EXPECT_EQ(fake().live_envs(), 0);
    EXPECT_EQ(api.use_count(), 1);
}

// The trailing newline of a library message is dropped from the error text. In mode 1 the call
// reports success but gives no handle, which is treated as an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Modes, CreateEnvFailureTest,
    ::testing::Values(CreateEnvFailure{0, nullptr, "COPT error in COPT_CreateEnv: code 5"},
                      CreateEnvFailure{0, "no licence\n", "COPT error in COPT_CreateEnv: code 5: no licence"},
                      // A failing call that still wrote a handle: the handle is deleted.
                      CreateEnvFailure{2, nullptr, "COPT error in COPT_CreateEnv: code 99"},
                      CreateEnvFailure{1, nullptr,
                                       "Backend state error: COPT_CreateEnv succeeded without returning an environment"}));

TEST_F(EnvTest, SharedEnvironmentGoesWithItsLastHandle) {
    nax::copt::SharedCoptEnv shared = make_env();
    nax::copt::SharedCoptEnv second = shared;
    // Drops one of two references, so the environment must survive until the second handle is
    // reset.
    shared.reset();
    EXPECT_EQ(fake().live_envs(), 1);
    second.reset();
    EXPECT_EQ(fake().live_envs(), 0);
}

TEST_F(EnvTest, GuardLeftNormallyDoesNotPoison) {
    nax::copt::SharedCoptEnv shared = make_env();
    { auto guard = shared->lock(); EXPECT_FALSE(guard.poisoned()); }
    EXPECT_FALSE(shared->poisoned());
    auto opt = CoptOptimizer::New(shared);
    EXPECT_TRUE(opt);
}

TEST_F(EnvTest, ExceptionThroughHolderPoisonsTheLock) {
    nax::copt::SharedCoptEnv shared = make_env();
    try {
        auto guard = shared->lock();
        // Unwinding destroys the guard while this exception is in flight, and that is what marks
        // the lock as poisoned.
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(shared->poisoned());
    // Clears the recorded calls, so the count of COPT_CreateProb below covers only the refused
    // attempt.
    fake().reset();
    auto opt = CoptOptimizer::New(shared);
    ASSERT_FALSE(opt);
    EXPECT_EQ(nax::display(opt.error()), "Backend state error: COPT environment lock is poisoned");
    EXPECT_EQ(fake().call_count("COPT_CreateProb"), 0);
    // The refused optimizer must not keep a reference to the environment.
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_EQ(api.use_count(), 2);  // ours and the environment's
}

TEST_F(EnvTest, GuardCreatedDuringUnwindingPoisonsOnlyForNewExceptions) {
    nax::copt::SharedCoptEnv shared = make_env();
    struct LocksWhileUnwinding {
        nax::copt::SharedCoptEnvState* state;
        // Takes and releases the lock while another exception is already unwinding. Poisoning on
        // the mere presence of an exception would be wrong here, since none was thrown while the
        // guard was held.
        ~LocksWhileUnwinding() { auto guard = state->lock(); }
    };
    try {
        LocksWhileUnwinding holder{shared.get()};
        throw std::runtime_error("elsewhere");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(shared->poisoned());
}

}  // namespace
