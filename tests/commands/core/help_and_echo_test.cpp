/*
 * Checks how the editor shows its help file and how it echoes search prompts and control
 * characters. The Help tests write their own ozmin.hlp into a scratch directory and let the editor
 * find it through PATH. The echo tests call the prompt functions directly and compare the message
 * line with the returned column, which must agree with where the terminal cursor stands.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "services/core/bindings.h"
#include "ground/keys.h"
#include "display/drivers/memory_terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory as the only PATH element, away from any installed help file.
class Help : public EditorFixture {
protected:
    // The working directory and PATH are changed before the base SetUp, so the editor starts with
    // both in place. The working directory is an empty subdirectory, so a help file can be found
    // only through PATH.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ozmin-help-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cwd");
        saved_cwd = fs::current_path();
        fs::current_path(dir / "cwd");
        // Copied into a string, since setenv may invalidate the pointer getenv returned.
        if (const char* v = std::getenv("PATH")) saved_path = v;
        setenv("PATH", dir.c_str(), 1);
        EditorFixture::SetUp();
    }
    void TearDown() override {
        // Leave the scratch directory before it is removed, or the process would be left without a
        // valid working directory.
        fs::current_path(saved_cwd);
        if (saved_path) setenv("PATH", saved_path->c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir, saved_cwd;
    std::optional<std::string> saved_path;
};

TEST_F(Help, ShowsTheHelpFileReadOnlyInANewWindow) {
    std::ofstream(dir / "ozmin.hlp") << "Help line one\nHelp line two\n";
    Buffer* main_buffer = text_state.current_buffer;
    type_keys("M-?");
    EXPECT_EQ(window_count(), 2);
    Buffer* help = text_state.current_buffer;
    ASSERT_NE(help, main_buffer);
    EXPECT_EQ(help->name, "ozmin.hlp");
    EXPECT_EQ(current_text(), "Help line one\nHelp line two\n");
    EXPECT_TRUE(help->modes & MD_VIEW);
    EXPECT_TRUE(help->flags & BF_INVISIBLE);
    // A second request shows the same buffer again.
    type_keys("^X 1 M-?");
    // The same pointer shows that the buffer was reused, not loaded a second time.
    EXPECT_EQ(text_state.current_buffer, help);
    type_keys("x");
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
}

// F1 is help, as in most terminal programs.
TEST_F(Help, F1ShowsTheHelpAsMetaQuestionMarkDoes) {
    std::ofstream(dir / "ozmin.hlp") << "Help line one\n";
    Buffer* main_buffer = text_state.current_buffer;
    type_keys("FN1");
    EXPECT_EQ(window_count(), 2);
    ASSERT_NE(text_state.current_buffer, main_buffer);
    EXPECT_EQ(text_state.current_buffer->name, "ozmin.hlp");
    EXPECT_EQ(current_text(), "Help line one\n");
}

using SearchPromptEcho = EditorFixture;

// The column returned counts the blank after the colon, which message_line drops: 25 here, where
// the answer will be typed. An empty default leaves out the brackets as well.
TEST_F(SearchPromptEcho, PromptDefaultAndTerminator) {
    int column = show_search_prompt("Search", "ab\rc\x01", KEY_CTRL | '[');
    EXPECT_EQ(message_line(), "Search[ab<NL>c^A]<META>:");  // trailing blank trimmed
    EXPECT_EQ(column, static_cast<int>(std::string("Search[ab<NL>c^A]<META>: ").size()));
    EXPECT_EQ(memory_terminal.cursor_column, column);

    show_search_prompt("Replace", "", KEY_CTRL | 'M');
    EXPECT_EQ(message_line(), "Replace<NL>:");
    show_search_prompt("Find", "", parse_key_name("^X^S"));
    EXPECT_EQ(message_line(), "Find<^X^S>:");
}

// With 100 characters, 57 are shown (64 - 7), and "$]<NL>: " brings the column to 72. A default of
// exactly 57 ends at column 64 and gets no "$".
TEST_F(SearchPromptEcho, LongDefaultIsCut) {
    std::string long_default(100, 'd');
    int column = show_search_prompt("Search", long_default, KEY_CTRL | 'M');
    // "Search[" is 7 columns; the default fills up to column 64, then "$".
    std::string expected = "Search[" + std::string(64 - 7, 'd') + "$]<NL>: ";
    EXPECT_EQ(message_line() + " ", expected);
    EXPECT_EQ(column, static_cast<int>(expected.size()));
    // A default that just fits is not cut.
    show_search_prompt("Search", std::string(57, 'd'), KEY_CTRL | 'M');
    EXPECT_EQ(message_line(), "Search[" + std::string(57, 'd') + "]<NL>:");
}

TEST_F(SearchPromptEcho, QuietWhileMessagesAreOff) {
    // Cleared first, so that the empty line at the end proves the prompt wrote nothing.
    erase_message();
    message_state.discmd = false;
    EXPECT_EQ(show_search_prompt("Search", "x", KEY_CTRL | 'M'), 0);
    message_state.discmd = true;
    EXPECT_EQ(message_line(), "");
}

// Each call returns the columns it used, 1+4+2+2 = 9, the length of the echoed text.
TEST_F(SearchPromptEcho, VisibleCharacters) {
    erase_message();
    EXPECT_EQ(echo_visible_char('a'), 1);
    EXPECT_EQ(echo_visible_char('\r'), 4);
    EXPECT_EQ(echo_visible_char(0x7F), 2);
    EXPECT_EQ(echo_visible_char('\t'), 2);
    EXPECT_EQ(message_line(), "a<NL>^?^I");
}

}  // namespace
