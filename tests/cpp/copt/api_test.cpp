#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dlclose_spy.hpp"
#include "fakecopt.hpp"
#include "nax/copt/api.hpp"
#include "nax/copt/loader.hpp"

namespace fs = std::filesystem;
using nax::copt::CoptApi;
using nax::copt::LoaderError;
using test_support::fake_library;
using test_support::library_file;

namespace {

TEST(CoptApiNew, ResolvesEveryEntryPoint) {
    auto api = CoptApi::New(library_file(fake_library("ok")));
    ASSERT_TRUE(api) << api.error().display();
#define EXPECT_RESOLVED(name, parameters) EXPECT_NE((*api)->name, nullptr) << #name;
    NAX_COPT_ENTRY_POINTS(EXPECT_RESOLVED)
#undef EXPECT_RESOLVED
}

TEST(CoptApiNew, LeavesOptionalEntryPointsNullUnlessTheLibraryExportsThem) {
    auto plain = CoptApi::New(library_file(fake_library("ok")));
    ASSERT_TRUE(plain) << plain.error().display();
    EXPECT_EQ((*plain)->path(), fake_library("ok"));
#define EXPECT_ABSENT(name, parameters) EXPECT_EQ((*plain)->name, nullptr) << #name;
    NAX_COPT_OPTIONAL_ENTRY_POINTS(EXPECT_ABSENT)
#undef EXPECT_ABSENT

    auto optional = CoptApi::New(library_file(fake_library("optional")));
    ASSERT_TRUE(optional) << optional.error().display();
#define EXPECT_PRESENT(name, parameters) EXPECT_NE((*optional)->name, nullptr) << #name;
    NAX_COPT_OPTIONAL_ENTRY_POINTS(EXPECT_PRESENT)
#undef EXPECT_PRESENT
    EXPECT_EQ(dlerror(), nullptr);  // the missing ones leave no error behind
}

TEST(CoptApiNew, ClosesTheLibraryWithTheLastHandle) {
    auto api = CoptApi::New(library_file(fake_library("ok")));
    ASSERT_TRUE(api) << api.error().display();
    const std::size_t before = test_support::dlclose_calls();
    std::shared_ptr<const CoptApi> second = *api;
    api->reset();
    EXPECT_EQ(test_support::dlclose_calls(), before);
    second.reset();
    EXPECT_EQ(test_support::dlclose_calls(), before + 1);
}

struct LoadFailureCase {
    const char* variant;
    const char* symbol;  // null: opening failed
    std::string message;  // with {path} standing for the library path
    std::string loader_message;  // dlerror()'s text, with {path}; empty when it reports nothing
};

class CoptApiLoadFailure : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(CoptApiLoadFailure, ReportsTheFirstFailureAndClosesTheLibrary) {
    const fs::path path = fake_library(GetParam().variant);
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const std::size_t closes_before = test_support::dlclose_calls();
    auto api = CoptApi::New(library_file(path));
    ASSERT_FALSE(api);
    EXPECT_EQ(api.error().path, path);
    auto with_path = [&](std::string text) {
        if (const auto at = text.find("{path}"); at != std::string::npos) text.replace(at, 6, path.string());
        return text;
    };
    EXPECT_EQ(api.error().display(), with_path(GetParam().message));
    EXPECT_EQ(api.error().loader_message, with_path(GetParam().loader_message));
    if (GetParam().symbol) {
        ASSERT_TRUE(api.error().symbol.has_value());
        EXPECT_STREQ(*api.error().symbol, GetParam().symbol);
        EXPECT_EQ(api.error().source, LoaderError::DlsymFailed);
    } else {
        EXPECT_FALSE(api.error().symbol.has_value());
        EXPECT_EQ(api.error().source, LoaderError::DlopenFailed);
    }
    // An opened library is closed again; one that never opened is not closed.
    EXPECT_EQ(test_support::dlclose_calls(), closes_before + (GetParam().symbol ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, CoptApiLoadFailure,
    ::testing::Values(
        // COPT_GetSolution is missing too; the table order makes COPT_SetObjSense the one reported.
        LoadFailureCase{"missing-setobjsense", "COPT_SetObjSense",
                        "failed to load COPT symbol COPT_SetObjSense from {path}: dlsym failed",
                        "{path}: undefined symbol: COPT_SetObjSense"},
        LoadFailureCase{"missing-banner", "COPT_GetBanner",
                        "failed to load COPT symbol COPT_GetBanner from {path}: dlsym failed",
                        "{path}: undefined symbol: COPT_GetBanner"},
        // Resolved, to a null address: the loader has nothing to report.
        LoadFailureCase{"null-symbol", "COPT_Update",
                        "failed to load COPT symbol COPT_Update from {path}: dlsym failed", ""},
        LoadFailureCase{"unloadable", nullptr, "failed to open COPT library {path}: dlopen failed",
                        "{path}: file too short"}));

TEST(CoptApiNew, MissingFileFailsToOpen) {
    auto api = CoptApi::New(library_file("/nonexistent/lib/libcopt.so"));
    ASSERT_FALSE(api);
    EXPECT_EQ(api.error().display(), "failed to open COPT library /nonexistent/lib/libcopt.so: dlopen failed");
}

// A bare file name is checked in the working directory; dlopen alone would
// search the library path for it instead. The file is opened as checked, even
// after the working directory has changed.
class CoptApiNewRelative : public ::testing::Test {
protected:
    static nax::copt::LibraryFile resolved_in(const fs::path& directory, const fs::path& relative) {
        const fs::path previous = fs::current_path();
        fs::current_path(directory);
        auto found = nax::copt::resolve_library(relative);
        fs::current_path(previous);
        EXPECT_TRUE(found) << found.error().display();
        return found ? *found : nax::copt::LibraryFile{};
    }
};

TEST_F(CoptApiNewRelative, OpensTheFileThatWasChecked) {
    const fs::path library = fake_library("ok");
    auto api = CoptApi::New(resolved_in(library.parent_path(), "libcopt.so"));
    ASSERT_TRUE(api) << api.error().display() << ": " << api.error().loader_message;
    EXPECT_EQ((*api)->path(), "libcopt.so");
}

TEST_F(CoptApiNewRelative, MessagesNameThePathAsChecked) {
    const fs::path home = fs::canonical(fake_library("unloadable").parent_path().parent_path());
    auto api = CoptApi::New(resolved_in(home, "lib/libcopt.so"));
    ASSERT_FALSE(api);
    EXPECT_EQ(api.error().display(), "failed to open COPT library lib/libcopt.so: dlopen failed");
    // The loader's own description names the file it was handed.
    EXPECT_EQ(api.error().loader_message, (home / "lib/libcopt.so").string() + ": file too short");
}

TEST(CoptApiNew, ZeroByteInThePathIsNotOpened) {
    // Opened up to the zero byte, this would load the test double.
    const std::string path = std::string(FAKECOPT_ROOT) + "/ok/lib/libcopt.so" + std::string("\0x", 2);
    auto api = CoptApi::New(library_file(path));
    ASSERT_FALSE(api);
    EXPECT_FALSE(api.error().symbol);
    EXPECT_EQ(api.error().source, LoaderError::DlopenFailed);
}

TEST(CoptApiLoadError, DisplaysEachSource) {
    const nax::copt::CoptApiLoadError silent{"/p/libcopt.so", std::nullopt, LoaderError::DlopenFailedSilently, {}};
    EXPECT_EQ(silent.display(),
              "failed to open COPT library /p/libcopt.so: dlopen failed, but system did not report the error");
    // The loader's own description is kept beside the text, never in it.
    const nax::copt::CoptApiLoadError symbol{"/p/\xFE.so", "COPT_Solve", LoaderError::DlsymFailed,
                                             "/p/\xFE.so: undefined symbol: COPT_Solve"};
    EXPECT_EQ(symbol.display(), "failed to load COPT symbol COPT_Solve from /p/\xEF\xBF\xBD.so: dlsym failed");
}

}  // namespace
