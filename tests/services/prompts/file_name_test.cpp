/*
 * Runs the file name prompt against a real temporary directory and checks completion and the
 * expansion of "~" and "$" names. Each test scripts the keys, calls the prompt and compares either
 * the returned name or the message line left when the keys run out. Expansion reads the process
 * environment, so the fixture saves HOME before a test changes it and puts it back afterwards.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ground/message.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

// A directory holding unique_dir/, file_one.txt, file_two.txt and Zeta, and HOME
// and test variables restored afterwards.
class FileNamePromptTest : public EditorFixture {
protected:
    std::string dir;
    // Empty when HOME was not set, so that TearDown removes the variable instead of leaving it set
    // to an empty text.
    std::optional<std::string> saved_home;

    void SetUp() override {
        EditorFixture::SetUp();
        // The completion list is inspected as a buffer here, so it need not pop up on the screen.
        message_state.popflag = false;
        // mkdtemp writes the chosen name over the X's, which needs a writable array rather than a
        // pointer to a literal.
        char pattern[] = "/tmp/ozmin-prompts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(mkdir((dir + "/unique_dir").c_str(), 0700), 0);
        for (const char* name : {"file_one.txt", "file_two.txt", "Zeta"}) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        if (const char* home = getenv("HOME")) saved_home = home;
    }
    void TearDown() override {
        // rmdir removes only empty directories, so the files and unique_dir must go before dir
        // itself. The tests merely type names such as "unique_dir/x" and never create them.
        for (const char* name : {"file_one.txt", "file_two.txt", "Zeta"})
            std::remove((dir + "/" + name).c_str());
        rmdir((dir + "/unique_dir").c_str());
        rmdir(dir.c_str());
        if (saved_home)
            setenv("HOME", saved_home->c_str(), 1);
        else
            unsetenv("HOME");
        unsetenv("OZMIN_PROMPT_DIR");
    }
    std::optional<std::string> ask(std::string_view keys) {
        feed_keys(keys);
        return prompt_name("Find file", std::nullopt, NAME_FILE, 256);
    }
    // The keys must not finish the prompt: running out of them throws SessionEnd, and the message
    // line then shows the prompt as the user would see it.
    std::string shown_while_typing(std::string_view keys) {
        feed_keys(keys);
        EXPECT_THROW(prompt_name("Find file", std::nullopt, NAME_FILE, 256), SessionEnd);
        return message_line();
    }
    // Marks text as literal keys. It must not contain a quote itself, since inline_keys switches
    // between text and key names at each one.
    std::string typed(std::string_view text) { return "'" + std::string(text) + "'"; }
};

// "uni" matches only unique_dir, which becomes "unique_dir/". A directory is rarely the final
// answer, so the prompt keeps reading and takes the "x".
TEST_F(FileNamePromptTest, UniqueDirectoryGetsASlashAndKeepsThePromptOpen) {
    EXPECT_EQ(ask(typed(dir + "/uni") + " TAB 'x' RET"), dir + "/unique_dir/x");
    EXPECT_EQ(shown_while_typing(typed(dir + "/uni") + " SPC"), "Find file: " + dir + "/unique_dir/");
}

// No RET is fed: completing to a single file ends the prompt by itself.
TEST_F(FileNamePromptTest, UniqueFileCompletesAndReturns) {
    EXPECT_EQ(ask(typed(dir + "/Ze") + " SPC"), dir + "/Zeta");
    EXPECT_TRUE(keys_used_up());
}

// Both names starting with "fi" go on with "le_", so TAB adds that much and then stops where "one"
// and "two" differ. RET accepts the partial name.
TEST_F(FileNamePromptTest, SharedPrefixIsAddedAndTheCandidatesListed) {
    EXPECT_EQ(ask(typed(dir + "/fi") + " TAB RET"), dir + "/file_");
    Buffer* list = find_buffer("[Completion list]", false, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(buffer_text(list), dir + "/file_one.txt\n" + dir + "/file_two.txt\n");
}

// "ze" does not match "Zeta": one beep, the reply unchanged, and the prompt still open for RET.
TEST_F(FileNamePromptTest, CompletionIsCaseSensitive) {
    int beeps = memory_terminal.beeps;
    EXPECT_EQ(ask(typed(dir + "/ze") + " TAB RET"), dir + "/ze");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
}

TEST_F(FileNamePromptTest, TildeSlashTypesHome) {
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(ask("'~/uni' TAB 'x' RET"), dir + "/unique_dir/x");
    EXPECT_EQ(shown_while_typing("'~/'"), "Find file: " + dir + "/");
    // A HOME that already ends in a slash must not yield two.
    setenv("HOME", (dir + "/").c_str(), 1);
    EXPECT_EQ(ask("'~/' RET"), dir + "/");
}

TEST_F(FileNamePromptTest, TildeNameSlashTypesThatUsersHome) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // The names are copied because getpwuid returns storage that a later password lookup may
    // overwrite.
    std::string user = pw->pw_name, home = pw->pw_dir;
    std::string expected = home.back() == '/' ? home : home + "/";
    EXPECT_EQ(ask("'~" + user + "/' RET"), expected);
}

// An unknown user's directory is found by replacing the last part of HOME: "/home/ann" gives
// "/home/" and then the typed name. A slash at the end of HOME does not count as an empty last
// part.
TEST_F(FileNamePromptTest, TildeNameOfNoUserIsTheDirectoryBesideHome) {
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(ask("'~nosuchuser-ozmin/' RET"), "/home/nosuchuser-ozmin/");
    setenv("HOME", "/home/ann/", 1);
    EXPECT_EQ(ask("'~nosuchuser-ozmin/' RET"), "/home/nosuchuser-ozmin/");
}

// Both forms depend on HOME here, so without it the typed text is left as it is.
TEST_F(FileNamePromptTest, TildeWithoutHomeStaysAsTyped) {
    unsetenv("HOME");
    EXPECT_EQ(ask("'~/' RET"), "~/");
    EXPECT_EQ(ask("'~nosuchuser-ozmin/' RET"), "~nosuchuser-ozmin/");
}

TEST_F(FileNamePromptTest, DollarNameSlashTypesTheVariable) {
    setenv("OZMIN_PROMPT_DIR", dir.c_str(), 1);
    // The slash after the name triggers the expansion, and TAB then completes "Ze" inside the
    // expanded directory.
    EXPECT_EQ(ask("'$OZMIN_PROMPT_DIR/Ze' TAB"), dir + "/Zeta");
    EXPECT_EQ(shown_while_typing("'$OZMIN_PROMPT_DIR/'"), "Find file: " + dir + "/");
}

// An unset variable expands to nothing and only the typed slash remains. A "$" with no name after
// it is ordinary text.
TEST_F(FileNamePromptTest, UnsetVariableLeavesASlash) {
    unsetenv("OZMIN_PROMPT_DIR");
    EXPECT_EQ(ask("'$OZMIN_PROMPT_DIR/' RET"), "/");
    EXPECT_EQ(ask("'$/' RET"), "$/");
}

TEST_F(FileNamePromptTest, ExpansionsBelongToFileNamesOnly) {
    setenv("HOME", dir.c_str(), 1);
    feed_keys("'~/' RET");
    EXPECT_EQ(prompt_name("Use buffer", std::nullopt, NAME_BUFFER, 128), "~/");
    // Only the "/" right after the name expands; later ones are typed.
    EXPECT_EQ(ask("'~/a/b' RET"), dir + "/a/b");
}

// The limit applies to expanded text as well as typed text: with a maximum of 6 the result is
// "/tmp/o". The prompt is called directly because ask fixes the maximum at 256.
TEST_F(FileNamePromptTest, ExpansionStopsAtTheMaximum) {
    setenv("HOME", dir.c_str(), 1);
    feed_keys("'~/' RET");
    EXPECT_EQ(prompt_name("Find file", std::nullopt, NAME_FILE, 6), dir.substr(0, 6));
}

}  // namespace
