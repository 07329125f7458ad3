/*
 * Checks how the path of the COPT library is chosen. library_candidate maps a given path to a file
 * path from its text alone, and resolve_library looks for a regular file at each candidate: only
 * the explicit path if there is one, otherwise the home variable and then the default location.
 * The fixture builds placeholder files in a scratch directory, and ScopedHome controls the
 * variable. Environment and working directory belong to the whole process, so these tests must not
 * run in parallel threads, and each restores what it changes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nax/copt/loader.hpp"

namespace fs = std::filesystem;
using nax::copt::library_candidate;
using nax::copt::resolve_library;

namespace {

struct CandidateCase {
    std::string path;
    std::string candidate;
};

class LibraryCandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(LibraryCandidateTest, KeepsLibraryPathsAndExtendsDirectories) {
    // Compares the text through native(), because path equality works by components and would
    // overlook a doubled separator.
    EXPECT_EQ(library_candidate(GetParam().path).native(), GetParam().candidate);
}

// A path whose last component is libcopt.so in any letter case is kept as it is, even with a
// trailing slash. Anything else, including versioned names such as libcopt.so.1, is taken as a
// directory and gets lib/libcopt.so appended. An empty path therefore becomes the relative
// lib/libcopt.so.
INSTANTIATE_TEST_SUITE_P(
    Paths, LibraryCandidateTest,
    ::testing::Values(CandidateCase{"/opt/copt80", "/opt/copt80/lib/libcopt.so"},
                      CandidateCase{"/opt/copt80/", "/opt/copt80/lib/libcopt.so"},
                      CandidateCase{"/x/libcopt.so", "/x/libcopt.so"},
                      CandidateCase{"/x/LibCOPT.SO", "/x/LibCOPT.SO"},
                      CandidateCase{"/x/libCopt.So", "/x/libCopt.So"},
                      CandidateCase{"libcopt.so", "libcopt.so"},
                      CandidateCase{"/x/libcopt.so/", "/x/libcopt.so/"},
                      CandidateCase{"/x/libcopt.1.so", "/x/libcopt.1.so/lib/libcopt.so"},
                      CandidateCase{"/x/libcopt.so.1", "/x/libcopt.so.1/lib/libcopt.so"},
                      CandidateCase{"/x/libcopt.s", "/x/libcopt.s/lib/libcopt.so"},
                      CandidateCase{"/x/libcopt.so/..", "/x/libcopt.so/../lib/libcopt.so"},
                      CandidateCase{"..", "../lib/libcopt.so"},
                      CandidateCase{"/", "/lib/libcopt.so"},
                      CandidateCase{"", "lib/libcopt.so"}));

// Sets or unsets COPT_HOME for one test and restores it afterwards.
class ScopedHome {
public:
    explicit ScopedHome(const char* value) {
        // Copied into a string at once, because the pointer from getenv may become invalid when
        // the variable is changed below.
        if (const char* old = std::getenv(nax::copt::kHomeVariable)) saved_ = old;
        // Null removes the variable, while an empty string sets it to empty; the tests below rely
        // on these being different cases.
        if (value) setenv(nax::copt::kHomeVariable, value, 1);
        else unsetenv(nax::copt::kHomeVariable);
    }
    // Being a destructor, this also runs when a failed ASSERT returns early from the test.
    ~ScopedHome() {
        if (saved_) setenv(nax::copt::kHomeVariable, saved_->c_str(), 1);
        else unsetenv(nax::copt::kHomeVariable);
    }

private:
    // No value means the variable was unset before, which must be restored by unsetting it and not
    // by setting it to empty.
    std::optional<std::string> saved_;
};

// A fresh directory with helpers to lay out library files in it.
class ResolveLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a modifiable string, as mkdtemp overwrites the X characters in place with the
        // name it created.
        std::string pattern = (fs::temp_directory_path() / "resolve-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Noted so that tests expecting the default to be missing can skip on a machine where it
        // is installed.
        default_exists = fs::exists(default_candidate);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path touch(const fs::path& relative) {
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        // The content is deliberately no library: resolving only finds the file and does not load
        // it. The temporary stream closes at the end of the statement, so the file is complete on
        // return.
        std::ofstream(file) << "not a library";
        return file;
    }
    // Several candidates are listed in the order they were tried, separated by single spaces.
    static std::string not_found(const std::string& checked) {
        return "COPT native library was not found; checked " + checked;
    }

    fs::path root;
    const std::string default_candidate = "/opt/copt80/lib/libcopt.so";
    bool default_exists = false;
};

TEST_F(ResolveLibraryTest, ExplicitDirectoryUsesItsLibSubdirectory) {
    const fs::path file = touch("home/lib/libcopt.so");
    // Points somewhere useless, so success can only come from the explicit directory.
    ScopedHome home("/nonexistent");
    auto found = resolve_library(root / "home");
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(found->path, file);
}

TEST_F(ResolveLibraryTest, ExplicitFileInAnyLetterCaseIsTheOnlyCandidate) {
    const fs::path file = touch("LibCOPT.SO");
    auto found = resolve_library(file);
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(found->path, file);
}

TEST_F(ResolveLibraryTest, ExplicitPathIsTheOnlyCandidateWhenMissing) {
    // This file exists, but its name is not the library's, so it is treated as a directory and the
    // candidate below it is missing.
    const fs::path other = touch("libcopt.1.so");
    ScopedHome home(root.c_str());
    auto found = resolve_library(other);
    ASSERT_FALSE(found);
    // Neither the home variable nor the default is tried after an explicit path fails.
    ASSERT_EQ(found.error().candidates.size(), 1u);
    EXPECT_EQ(found.error().display(), not_found(other.string() + "/lib/libcopt.so"));
}

TEST_F(ResolveLibraryTest, DirectoryNamedLikeTheLibraryIsNoFile) {
    // The outer directory has the library's name, so it is the candidate itself and nothing is
    // appended; a directory does not count as found. The inner one is a directory too, so it could
    // not be accepted either.
    fs::create_directories(root / "libcopt.so" / "lib" / "libcopt.so");
    auto found = resolve_library(root / "libcopt.so");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), not_found((root / "libcopt.so").string()));
}

TEST_F(ResolveLibraryTest, ZeroByteInThePathNamesNoFile) {
    const fs::path file = touch("lib/libcopt.so");
    // Read up to the zero byte, these would name the existing file.
    for (const std::string& tail : {std::string("\0", 1), std::string("\0garbage", 8)}) {
        // Appending std::string values keeps the zero byte and what follows it, which a C string
        // would lose.
        const fs::path explicit_path = file.string() + tail;
        auto found = resolve_library(explicit_path);
        ASSERT_FALSE(found) << "found " << found->path;
        ASSERT_EQ(found.error().candidates.size(), 1u);
        // The reported candidate keeps the zero byte and is not cut short to the name of the
        // existing file.
        EXPECT_EQ(found.error().candidates[0], nax::copt::library_candidate(explicit_path));
    }
}

TEST_F(ResolveLibraryTest, FollowsSymbolicLinks) {
    const fs::path target = touch("real/libcopt.so");
    fs::create_directories(root / "linked" / "lib");
    fs::create_symlink(target, root / "linked" / "lib" / "libcopt.so");
    auto found = resolve_library(root / "linked");
    ASSERT_TRUE(found) << found.error().display();
    // The path of the link is returned, not the target it leads to.
    EXPECT_EQ(found->path, root / "linked" / "lib" / "libcopt.so");
}

TEST_F(ResolveLibraryTest, WithoutHomeOnlyTheDefaultIsChecked) {
    if (default_exists) GTEST_SKIP() << "a library is installed at " << default_candidate;
    ScopedHome home(nullptr);
    auto found = resolve_library(std::nullopt);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), not_found(default_candidate));
}

TEST_F(ResolveLibraryTest, HomeDirectoryComesBeforeTheDefault) {
    const fs::path file = touch("home/lib/libcopt.so");
    // The directory is extended with lib/libcopt.so, just as an explicit one would be.
    ScopedHome home((root / "home").c_str());
    auto found = resolve_library(std::nullopt);
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(found->path, file);
}

TEST_F(ResolveLibraryTest, HomeMayNameTheLibraryFile) {
    const fs::path file = touch("custom/libcopt.so");
    // The variable follows the same rule as an explicit path, so a full file name is used
    // unchanged.
    ScopedHome home(file.c_str());
    auto found = resolve_library(std::nullopt);
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(found->path, file);
}

TEST_F(ResolveLibraryTest, MissingHomeListsBothCandidates) {
    if (default_exists) GTEST_SKIP() << "a library is installed at " << default_candidate;
    ScopedHome home((root / "empty").c_str());
    auto found = resolve_library(std::nullopt);
    ASSERT_FALSE(found);
    // Both misses are reported, the home candidate before the default.
    EXPECT_EQ(found.error().display(), not_found((root / "empty/lib/libcopt.so").string() + " " + default_candidate));
}

TEST_F(ResolveLibraryTest, EmptyHomeIsARelativeCandidate) {
    touch("lib/libcopt.so");
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    // An empty variable still counts as set and yields lib/libcopt.so relative to the working
    // directory.
    ScopedHome home("");
    auto found = resolve_library(std::nullopt);
    // Restored before the assertions, since a failing ASSERT would leave the process inside a
    // directory that TearDown removes.
    fs::current_path(previous);
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(found->path.native(), "lib/libcopt.so");
    // The absolute path is fixed while resolving, so it stays usable after the working directory
    // changes. The expected root is made canonical because the temporary directory may be reached
    // through a symbolic link, which the working directory shows resolved.
    EXPECT_EQ(found->absolute, fs::canonical(root) / "lib/libcopt.so");
}

TEST_F(ResolveLibraryTest, BareFileNameIsTakenFromTheWorkingDirectory) {
    touch("libcopt.so");
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    auto found = resolve_library(fs::path("libcopt.so"));
    fs::current_path(previous);
    ASSERT_TRUE(found) << found.error().display();
    // The relative spelling is kept in path next to the absolute form, and no lib directory is
    // added to a bare library name.
    EXPECT_EQ(found->path.native(), "libcopt.so");
    EXPECT_EQ(found->absolute, fs::canonical(root) / "libcopt.so");
}

TEST_F(ResolveLibraryTest, RelativeCandidateNamesNoFileWithoutAWorkingDirectory) {
    const fs::path previous = fs::current_path();
    fs::create_directories(root / "gone");
    fs::current_path(root / "gone");
    // Linux allows removing the current directory, after which it can no longer be queried and a
    // relative name cannot be made absolute. The result must then be a normal not-found error.
    fs::remove(root / "gone");
    auto found = resolve_library(fs::path("libcopt.so"));
    fs::current_path(previous);
    ASSERT_FALSE(found) << "found " << found->absolute;
    EXPECT_EQ(found.error().display(), not_found("libcopt.so"));
}

TEST_F(ResolveLibraryTest, EmptyHomeMissingListsRelativeCandidateFirst) {
    if (default_exists) GTEST_SKIP() << "a library is installed at " << default_candidate;
    const fs::path previous = fs::current_path();
    // The scratch root has no lib directory here, so the relative candidate misses and the search
    // goes on to the default.
    fs::current_path(root);
    ScopedHome home("");
    auto found = resolve_library(std::nullopt);
    fs::current_path(previous);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), not_found("lib/libcopt.so " + default_candidate));
}

TEST(CoptLibraryNotFound, DisplaysWithoutCandidatesAndReplacesInvalidBytes) {
    // Without candidates the "; checked" part is left out entirely.
    EXPECT_EQ(nax::copt::CoptLibraryNotFound{}.display(), "COPT native library was not found");
    // The byte FF cannot occur in UTF-8, so the message shows the replacement character U+FFFD,
    // encoded as EF BF BD, and remains valid text.
    nax::copt::CoptLibraryNotFound error{{fs::path("/a/\xFF/lib/libcopt.so"), fs::path("/b")}};
    EXPECT_EQ(error.display(), "COPT native library was not found; checked /a/\xEF\xBF\xBD/lib/libcopt.so /b");
}

}  // namespace
