// Access to the test double from GoogleTest: its library files by variant, its
// control functions (resolved with dlsym from the very file the code under
// test opens, so both see one loaded instance), and fixtures that hand out a
// loaded table, an environment and an optimizer.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakecopt/control.h"
#include "json.hpp"
#include "nax/copt/api.hpp"
#include "nax/copt/env.hpp"
#include "nax/copt/optimizer.hpp"

namespace test_support {

inline std::filesystem::path fake_library(const char* variant) {
    return std::filesystem::path(FAKECOPT_ROOT) / variant / "lib" / "libcopt.so";
}

// A library file as a search hands it on; an absolute path is its own absolute form.
inline nax::copt::LibraryFile library_file(const std::filesystem::path& absolute) { return {absolute, absolute}; }

// The control functions of the "ok" variant. The library stays open for the
// whole test run, so its state survives every CoptApi made from it.
struct FakeCopt {
#define FAKECOPT_FIELD(name) decltype(&fakecopt_##name) name = nullptr;
    FAKECOPT_FIELD(reset)
    FAKECOPT_FIELD(calls_json)
    FAKECOPT_FIELD(call_count)
    FAKECOPT_FIELD(fail)
    FAKECOPT_FIELD(set_message)
    FAKECOPT_FIELD(fail_retcode_msg)
    FAKECOPT_FIELD(set_create_mode)
    FAKECOPT_FIELD(set_int_attr)
    FAKECOPT_FIELD(set_dbl_attr)
    FAKECOPT_FIELD(set_solution)
    FAKECOPT_FIELD(live_envs)
    FAKECOPT_FIELD(live_probs)
    FAKECOPT_FIELD(lifecycle_json)
    FAKECOPT_FIELD(prob_json)
#undef FAKECOPT_FIELD

    static const FakeCopt& get() {
        static const FakeCopt instance = load();
        return instance;
    }

    [[nodiscard]] Json calls() const { return Json::parse(calls_json()); }
    // The recorded calls of one entry point, in call order.
    [[nodiscard]] std::vector<Json> calls_of(const std::string& fn) const {
        std::vector<Json> out;
        const Json log = calls();
        for (const Json& call : log.array())
            if (call["fn"].string() == fn) out.push_back(call);
        return out;
    }
    // The entry-point names of the log, in call order.
    [[nodiscard]] std::vector<std::string> call_names() const {
        std::vector<std::string> out;
        const Json log = calls();
        for (const Json& call : log.array()) out.push_back(call["fn"].string());
        return out;
    }
    [[nodiscard]] std::vector<std::string> lifecycle() const { return Json::parse(lifecycle_json()).strings(); }

private:
    static FakeCopt load() {
        void* library = dlopen(fake_library("ok").c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error("cannot open the test double: " + std::string(dlerror()));
        FakeCopt fake;
#define FAKECOPT_RESOLVE(name)                                                                      \
    fake.name = reinterpret_cast<decltype(fake.name)>(dlsym(library, "fakecopt_" #name));            \
    if (fake.name == nullptr) throw std::runtime_error("test double lacks fakecopt_" #name);
        FAKECOPT_RESOLVE(reset)
        FAKECOPT_RESOLVE(calls_json)
        FAKECOPT_RESOLVE(call_count)
        FAKECOPT_RESOLVE(fail)
        FAKECOPT_RESOLVE(set_message)
        FAKECOPT_RESOLVE(fail_retcode_msg)
        FAKECOPT_RESOLVE(set_create_mode)
        FAKECOPT_RESOLVE(set_int_attr)
        FAKECOPT_RESOLVE(set_dbl_attr)
        FAKECOPT_RESOLVE(set_solution)
        FAKECOPT_RESOLVE(live_envs)
        FAKECOPT_RESOLVE(live_probs)
        FAKECOPT_RESOLVE(lifecycle_json)
        FAKECOPT_RESOLVE(prob_json)
#undef FAKECOPT_RESOLVE
        return fake;
    }
};

// A reset double and a table loaded from it; checks at the end that the test
// left no environment or problem alive.
class FakeCoptTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        auto loaded = nax::copt::CoptApi::New(library_file(fake_library("ok")));
        ASSERT_TRUE(loaded) << loaded.error().display();
        api = std::move(*loaded);
    }
    void TearDown() override {
        api.reset();
        EXPECT_EQ(fake().live_probs(), 0);
        EXPECT_EQ(fake().live_envs(), 0);
    }
    static const FakeCopt& fake() { return FakeCopt::get(); }

    [[nodiscard]] nax::copt::SharedCoptEnv make_env() const {
        auto env = nax::copt::CoptEnv::New(api);
        if (!env) throw std::runtime_error(nax::display(env.error()));
        return nax::copt::share_env(std::move(*env));
    }

    std::shared_ptr<const nax::copt::CoptApi> api;
};

// An optimizer on a fresh environment, with the double's log cleared after
// creation so that a test sees only the calls its operations make.
class OptimizerTest : public FakeCoptTest {
protected:
    void SetUp() override {
        FakeCoptTest::SetUp();
        auto created = nax::copt::CoptOptimizer::New(make_env());
        ASSERT_TRUE(created) << nax::display(created.error());
        opt = std::make_unique<nax::copt::CoptOptimizer>(std::move(*created));
        fake().reset();
    }
    void TearDown() override {
        opt.reset();
        FakeCoptTest::TearDown();
    }

    // Adds n default variables, then solves so that a solution is cached.
    void add_and_solve(std::uint64_t n) {
        ASSERT_TRUE(opt->add_variables(n, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        ASSERT_TRUE(opt->optimize());
        ASSERT_TRUE(opt->get_objective_value().has_value());
        fake().reset();
    }
    // What must hold after a refused change: counters and the cached solution as before.
    void expect_unchanged(std::uint64_t variables, std::uint64_t constraints) const {
        EXPECT_EQ(opt->num_variables(), variables);
        EXPECT_EQ(opt->num_constraints(), constraints);
        EXPECT_TRUE(opt->status().has_value());
        EXPECT_TRUE(opt->get_objective_value().has_value());
    }

    std::unique_ptr<nax::copt::CoptOptimizer> opt;
};

}  // namespace test_support
