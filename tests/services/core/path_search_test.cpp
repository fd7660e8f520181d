/*
 * Checks where find_on_path looks for a file and in which order: the home directory when the flag
 * is true, the current directory, the elements of PATH, then fixed directories. The fixture builds
 * a scratch tree and points HOME, PATH and the current directory into it, so a test only has to
 * create a file to make it findable. These three are process-wide, so they are saved before a test
 * and put back after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "services/core/path_search.h"

namespace fs = std::filesystem;

namespace {

class PathSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ozmin-path-" + std::to_string(::getpid()));
        // A run that broke off may have left a tree under the same process id, and its stale files
        // would be found.
        fs::remove_all(root);
        for (const char* d : {"home", "cwd", "p1", "p2", "home/sub"}) fs::create_directories(root / d);
        saved_cwd = fs::current_path();
        fs::current_path(root / "cwd");
        keep("HOME", saved_home);
        keep("PATH", saved_path);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("PATH", ((root / "p1").string() + ":" + (root / "p2").string()).c_str(), 1);
    }
    void TearDown() override {
        // The current directory is left before the tree that holds it is removed.
        fs::current_path(saved_cwd);
        restore("HOME", saved_home);
        restore("PATH", saved_path);
        fs::remove_all(root);
    }
    // Copies the value, since setenv may invalidate the pointer from getenv. An unset variable
    // leaves the slot without a value, and restore then unsets it again instead of setting it to
    // nothing.
    static void keep(const char* name, std::optional<std::string>& slot) {
        const char* v = std::getenv(name);
        if (v) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) setenv(name, slot->c_str(), 1);
        else unsetenv(name);
    }
    void touch(const fs::path& p) { std::ofstream(p) << "x\n"; }

    fs::path root, saved_cwd;
    std::optional<std::string> saved_home, saved_path;
};

// Files appear from the lowest priority to the highest, so each new one must win over those
// already there. A hit in the current directory comes back as the bare name.
TEST_F(PathSearch, Order) {
    const std::string name = "ozmin-probe.rc";
    EXPECT_EQ(find_on_path(name, true), "");
    touch(root / "p2" / name);
    EXPECT_EQ(find_on_path(name, true), (root / "p2" / name).string());
    touch(root / "p1" / name);
    EXPECT_EQ(find_on_path(name, true), (root / "p1" / name).string());
    touch(root / "cwd" / name);
    EXPECT_EQ(find_on_path(name, true), name);
    touch(root / "home" / name);
    EXPECT_EQ(find_on_path(name, true), (root / "home" / name).string());
    EXPECT_EQ(find_on_path(name, false), name);  // HOME is skipped
}

TEST_F(PathSearch, PathElements) {
    const std::string name = "ozmin-probe.hlp";
    // An element with a trailing "/" gets none added; an empty one is the current directory.
    setenv("PATH", ("::" + (root / "p2").string() + "/").c_str(), 1);
    touch(root / "p2" / name);
    EXPECT_EQ(find_on_path(name, false), (root / "p2").string() + "/" + name);
    unsetenv("PATH");
    EXPECT_EQ(find_on_path(name, false), "");
    setenv("PATH", "", 1);
    EXPECT_EQ(find_on_path(name, false), "");
}

TEST_F(PathSearch, NamesWithASlashAreNotSearched) {
    touch(root / "home" / "sub" / "f.cmd");
    EXPECT_EQ(find_on_path("sub/f.cmd", true), "");
    std::string full = (root / "home" / "sub" / "f.cmd").string();
    EXPECT_EQ(find_on_path(full, true), full);
    EXPECT_EQ(find_on_path(full + ".none", true), "");
}

TEST_F(PathSearch, DirectoriesAndUnreadableFilesDoNotCount) {
    const std::string name = "ozmin-probe.cmd";
    fs::create_directories(root / "home" / name);
    touch(root / "p1" / name);
    EXPECT_EQ(find_on_path(name, true), (root / "p1" / name).string());
    // Root can read the file whatever its mode, so this step holds only for other users.
    if (::geteuid() != 0) {
        fs::permissions(root / "p1" / name, fs::perms::none);
        EXPECT_EQ(find_on_path(name, true), "");
    }
    EXPECT_EQ(find_on_path("", true), "");
}

TEST_F(PathSearch, FixedDirectoriesComeLast) {
    // The source tree's data directory is one of them: its files are found from anywhere.
    fs::path data = fs::path(OZMIN_SOURCE_DATA_DIR);
    fs::create_directories(data);
    const std::string name = "ozmin-probe-" + std::to_string(::getpid()) + ".txt";
    touch(data / name);
    EXPECT_EQ(find_on_path(name, true), (data / name).string());
    touch(root / "p2" / name);
    EXPECT_EQ(find_on_path(name, true), (root / "p2" / name).string());
    // TearDown removes only the scratch tree, so this file needs its own removal; the checks above
    // are EXPECT, so a failed one still gets here.
    fs::remove(data / name);
}

}  // namespace
