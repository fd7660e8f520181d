/*
 * Checks prefix listing of a directory through list_first_file, which starts a search, and
 * list_next_file, which takes no argument and goes on from where the last call stopped. Each test
 * gets a new directory under /tmp holding four files, a directory and a link to it. The helper
 * listing drains one search into a vector, so that whole results can be compared, order included.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/files/directory_list.h"

namespace {

class DirectoryListTest : public ::testing::Test {
protected:
    std::string dir;
    // Two names differ only in case, so the file system must keep them apart.
    const std::vector<std::string> files = {"apple.txt", "Apple.txt", "apricot", "banana"};

    void SetUp() override {
        char pattern[] = "/tmp/ozmin-dirlist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(mkdir((dir + "/apps").c_str(), 0700), 0);
        for (const std::string& name : files) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        ASSERT_EQ(symlink((dir + "/apps").c_str(), (dir + "/applink").c_str()), 0);
    }
    void TearDown() override {
        // rmdir needs an empty directory, so the files, the link and apps go first.
        for (const std::string& name : files) std::remove((dir + "/" + name).c_str());
        unlink((dir + "/applink").c_str());
        rmdir((dir + "/apps").c_str());
        rmdir(dir.c_str());
    }
    static std::vector<std::string> listing(const std::string& spec) {
        std::vector<std::string> names;
        for (auto name = list_first_file(spec); name; name = list_next_file()) names.push_back(*name);
        return names;
    }
};

TEST_F(DirectoryListTest, PrefixMatchesCaseSensitivelyWithDirectoriesMarked) {
    // A link to a directory gets the slash too. The order is by byte value: applink/ comes before
    // apps/, as l is below s.
    EXPECT_EQ(listing(dir + "/ap"), (std::vector<std::string>{dir + "/apple.txt", dir + "/applink/",
                                                                dir + "/apps/", dir + "/apricot"}));
    EXPECT_EQ(listing(dir + "/A"), (std::vector<std::string>{dir + "/Apple.txt"}));
    EXPECT_EQ(listing(dir + "/apple.txt"), (std::vector<std::string>{dir + "/apple.txt"}));
    EXPECT_EQ(listing(dir + "/q"), std::vector<std::string>{});
}

TEST_F(DirectoryListTest, EmptyNamePartListsEverythingWithDotEntries) {
    std::vector<std::string> all = listing(dir + "/");
    // Four files, apps, applink and the two dot entries make 8. The entry ../ precedes ./ since a
    // dot sorts below a slash.
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0], dir + "/../");
    EXPECT_EQ(all[1], dir + "/./");
    EXPECT_EQ(listing(dir + "/.."), (std::vector<std::string>{dir + "/../"}));
}

TEST_F(DirectoryListTest, RelativeSpecKeepsItsDirectoryPart) {
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::vector<std::string> bare = listing("ban");
    std::vector<std::string> dotted = listing("./ban");
    // For a directory /tmp/ozmin-dirlist-abc this gives ../ozmin-dirlist-abc/apr, a way out of the
    // directory and back in.
    std::vector<std::string> nested = listing("../" + dir.substr(dir.rfind('/') + 1) + "/apr");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(bare, (std::vector<std::string>{"banana"}));
    EXPECT_EQ(dotted, (std::vector<std::string>{"./banana"}));
    EXPECT_EQ(nested, (std::vector<std::string>{"../" + dir.substr(dir.rfind('/') + 1) + "/apricot"}));
}

TEST_F(DirectoryListTest, MissingDirectoryListsNothing) {
    EXPECT_EQ(list_first_file(dir + "/nowhere/x"), std::nullopt);
    EXPECT_EQ(list_next_file(), std::nullopt);
    // banana is a regular file, so it cannot be opened as a directory.
    EXPECT_EQ(list_first_file(dir + "/banana/x"), std::nullopt);
}

TEST_F(DirectoryListTest, NextFileEndsAfterTheLastAndANewSearchRestarts) {
    ASSERT_EQ(list_first_file(dir + "/ban"), dir + "/banana");
    EXPECT_EQ(list_next_file(), std::nullopt);
    EXPECT_EQ(list_next_file(), std::nullopt);
    EXPECT_EQ(list_first_file(dir + "/apr"), dir + "/apricot");
}

}  // namespace
