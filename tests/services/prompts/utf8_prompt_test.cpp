// Prompts, completion, the message line and listings in UTF-8 mode: names are shown
// as characters in their columns, typed characters go into replies whole and are
// taken back whole.
#include <gtest/gtest.h>

#include <string>

#include "commands/core/buffer_commands.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

class Utf8Prompt : public EditorFixture {
protected:
    void SetUp() override { start({"--utf8"}, 24, 40); }
    int message_row() const { return memory_terminal.rows - 1; }
    // The message line while the prompt still waits for keys.
    std::string shown_while_typing(std::string_view keys) {
        force_erase_message();
        feed_keys(keys);
        std::string reply;
        EXPECT_THROW(prompt_string("Text: ", reply, 80), SessionEnd);
        return message_line();
    }
};

TEST_F(Utf8Prompt, MessagesShowCharactersInTheirColumns) {
    write_message("[%s é]", "中文");
    EXPECT_EQ(message_line(), "[中文 é]");
    EXPECT_EQ(memory_terminal.cells[message_row()][1].ch, U'中');
    EXPECT_EQ(memory_terminal.cells[message_row()][2].ch, MEMORY_RIGHT_HALF);
    EXPECT_EQ(memory_terminal.cells[message_row()][6].ch, U'é');
    EXPECT_EQ(message_state.column, 8);
    memory_terminal_resize(20, 50);  // the repaint writes the message again, cell for cell
    EXPECT_EQ(message_line(), "[中文 é]");
    EXPECT_EQ(memory_terminal.cells[memory_terminal.rows - 1][2].ch, MEMORY_RIGHT_HALF);
    write_message("bad \xE9 byte");
    EXPECT_EQ(message_line(), "bad \xEF\xBF\xBD byte");
    // A wide character that would reach the last column is not written.
    write_message("%s", std::string(48, 'x') + "\xE4\xB8\xAD");
    EXPECT_EQ(message_line(), std::string(48, 'x'));
}

TEST_F(Utf8Prompt, RepliesTakeWholeCharactersAndGiveThemBackWhole) {
    struct Case {
        const char* keys;
        std::string reply;
    };
    const Case cases[] = {
        {"'a中é' RET", "a中é"},
        {"'a中é' DEL RET", "a中"},
        {"'a中é' DEL DEL RET", "a"},
        {"'e\xCC\x81' DEL 'x' RET", "ex"},  // the mark goes first, the e stays
        {"'中文' ^U 'z' RET", "z"},
        {"^Q '中' RET", "中"},
    };
    for (const Case& c : cases) {
        feed_keys(c.keys);
        std::string reply;
        EXPECT_EQ(prompt_string("Text: ", reply, 80), TRUE) << c.keys;
        EXPECT_EQ(reply, c.reply) << c.keys;
    }
    EXPECT_EQ(shown_while_typing("'a中é'"), "Text: a中é");
    EXPECT_EQ(shown_while_typing("'a中é' DEL DEL 'b'"), "Text: ab");
    EXPECT_EQ(shown_while_typing("'e\xCC\x81\xCC\xA3' DEL"), "Text: e\xCC\x81");
    EXPECT_EQ(memory_terminal.cursor_column, 7);
    // A reply of a size limit never keeps part of a character.
    feed_keys("'ab中' RET");
    std::string reply;
    EXPECT_EQ(prompt_string("Text: ", reply, 4), TRUE);
    EXPECT_EQ(reply, "ab");
}

TEST_F(Utf8Prompt, NamePromptsCompleteWholeCharacters) {
    ASSERT_TRUE(find_buffer("\xCE\xB1\xCE\xB2\xCE\xB3-one", true, 0));
    ASSERT_TRUE(find_buffer("\xCE\xB1\xCE\xB2\xCE\xB3-two", true, 0));
    feed_keys("'\xCE\xB1' TAB");
    EXPECT_THROW(prompt_name("Buffer", std::nullopt, NAME_BUFFER, 128), SessionEnd);
    EXPECT_EQ(message_line(), "Buffer: \xCE\xB1\xCE\xB2\xCE\xB3-");
    EXPECT_EQ(message_state.column, 12);
    feed_keys("'\xCE\xB1' TAB 't' TAB");
    EXPECT_EQ(prompt_name("Buffer", std::nullopt, NAME_BUFFER, 128), "\xCE\xB1\xCE\xB2\xCE\xB3-two");
    feed_keys("'\xCE\xB1\xCE\xB2' DEL DEL 'x' RET");
    EXPECT_EQ(prompt_name("Buffer", std::nullopt, NAME_BUFFER, 128), "x");
}

TEST_F(Utf8Prompt, ModeLineShowsNamesInTheirColumns) {
    start({"--utf8", "\xE4\xB8\xAD\xE6\x96\x87.txt"}, 24, 60);
    update_display(true);
    std::string row = screen_row(22);
    EXPECT_NE(row.find("== \xE4\xB8\xAD\xE6\x96\x87.txt == File: \xE4\xB8\xAD\xE6\x96\x87.txt"), std::string::npos) << row;
    // The fill counts columns: it ends in the last column, with no "$".
    EXPECT_EQ(memory_terminal.cells[22][59].ch, U'=');
}

TEST_F(Utf8Prompt, PopUpListsShowNamesAsCharacters) {
    start({"--utf8"}, 24, 60);
    ASSERT_TRUE(find_buffer("\xE4\xB8\xAD\xE6\x96\x87-buffer", true, 0));
    type_keys("^X^B");
    bool shown = false;
    for (int row = 0; row < 23; ++row)
        if (screen_row(row).find("\xE4\xB8\xAD\xE6\x96\x87-buffer") != std::string::npos) shown = true;
    EXPECT_TRUE(shown) << screen_row(3) << "\n" << screen_row(4);
}

TEST_F(Utf8Prompt, BufferListAlignsNamesByColumns) {
    Buffer* b = find_buffer("\xE4\xB8\xAD\xE6\x96\x87", true, 0);
    ASSERT_TRUE(b);
    b->file_name = "f.txt";
    ASSERT_EQ(make_buffer_list(false), TRUE);
    Buffer* list = find_buffer("[Buffers]", false, 0);
    ASSERT_TRUE(list);
    bool found = false;
    for (Line* l = list->header_line->next; l != list->header_line; l = l->next) {
        std::string line(l->view());
        if (line.find("f.txt") == std::string::npos) continue;
        found = true;
        // "中文" takes four columns: the file name starts in column 41 all the same.
        size_t at = line.find("f.txt");
        EXPECT_EQ(text_columns(line.substr(0, at), draw_rules()), 41) << line;
    }
    EXPECT_TRUE(found);
}

}  // namespace
