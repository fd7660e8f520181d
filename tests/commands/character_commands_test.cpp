/*
 * Drives the commands that work on single characters with small texts in the editor fixture. A
 * test sets the text, places the dot by line and offset, then types keys, which go through the key
 * bindings, or calls the command directly to see its status. Results are read back from the text,
 * the dot, the message line, the kill buffer and the undo list. The delete tests go on from the
 * text the step before left, so their order matters.
 */
#include <string>

#include "commands/dot_helpers.h"
#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/undo.h"

namespace {

using CharacterCommands = EditorFixture;

TEST_F(CharacterCommands, BufferPosition) {
    struct Case {
        const char* text;
        Pos at;  // line 0: the end of the buffer
        const char* message;
    } cases[] = {
        {"", {0, 0}, "Line 1/1 Col 0/0 Char 0/0 (0%) char = 0xD"},
        {"abc\ndef", {2, 1}, "Line 2/3 Col 1/3 Char 5/8 (62%) char = 0x65"},
        {"abc\ndef", {1, 3}, "Line 1/3 Col 3/3 Char 3/8 (37%) char = 0xD"},
        {"abc\ndef", {0, 0}, "Line 3/3 Col 0/0 Char 8/8 (100%) char = 0xD"},
        {"\tx\xff", {1, 2}, "Line 1/2 Col 9/10 Char 2/4 (50%) char = 0xFF"},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        if (c.at.first == 0) cmd_end_of_file(FALSE, 1);
        else put_dot(c.at.first, c.at.second);
        EXPECT_EQ(cmd_buffer_position(FALSE, 1), TRUE);
        EXPECT_EQ(message_line(), c.message) << c.text;
    }
    // The last case's text is still loaded, so the line end is character 3 of 4, 75%.
    cmd_end_of_line(FALSE, 1);
    type_keys("^X=");  // the key reaches it too
    EXPECT_EQ(message_line(), "Line 1/2 Col 10/10 Char 3/4 (75%) char = 0xD");
}

// At offset 2 of "abcd", b and c change places. At the line end no character follows the dot, so
// the two before it are swapped. At offset 0, or with a single character, the command fails and
// changes nothing.
TEST_F(CharacterCommands, Transpose) {
    struct Case {
        const char* text;
        int32_t offset;
        int status;
        const char* result;
    } cases[] = {
        {"abcd", 2, TRUE, "acbd\n"},   // both sides of the dot
        {"abcd", 4, TRUE, "abdc\n"},   // at the end: the last two
        {"abcd", 1, TRUE, "bacd\n"},
        {"abcd", 0, FALSE, "abcd\n"},
        {"a", 1, FALSE, "a\n"},
        {"", 0, FALSE, "\n"},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        if (!*c.text) set_current_text("\n");
        put_dot(1, c.offset);
        EXPECT_EQ(cmd_transpose_characters(FALSE, 1), c.status) << c.text << " at " << c.offset;
        EXPECT_EQ(current_text(), c.result) << c.text << " at " << c.offset;
        EXPECT_EQ(dot(), Pos(1, c.offset)) << c.text << " at " << c.offset;
    }
}

TEST_F(CharacterCommands, TransposeRecordsTheReplacedCharacters) {
    set_current_text("abcd");
    put_dot(1, 2);
    EXPECT_EQ(cmd_transpose_characters(FALSE, 1), TRUE);
    const UndoRecord* r = text_state.current_buffer->undo_list;
    ASSERT_NE(r, nullptr);
    // The records hold the characters that were overwritten, not the new ones: before the swap
    // offset 2 held c and offset 1 held b.
    EXPECT_EQ(r->kind, UNDO_REPC);
    EXPECT_EQ(r->offset, 2);
    EXPECT_EQ(r->data[0], 'c');
    ASSERT_NE(r->next, nullptr);
    EXPECT_EQ(r->next->kind, UNDO_REPC);
    EXPECT_EQ(r->next->offset, 1);
    EXPECT_EQ(r->next->data[0], 'b');
    EXPECT_TRUE(text_state.current_buffer->flags & BF_CHANGED);
}

// A count of zero or less inserts nothing but must still consume the quoted key, or the x would be
// typed as text.
TEST_F(CharacterCommands, QuoteCharacterInsertsTheKeyItself) {
    struct Case {
        const char* keys;
        const char* result;
    } cases[] = {
        {"^Q RET", "\r\n"},                // a carriage return, not a line break
        {"^U 3 ^Q ^A", "\x01\x01\x01\n"},
        {"^Q FNN", "FNN\n"},               // a function key as its name
        {"ESC 2 ^Q FN^B", "FN^BFN^B\n"},
        {"ESC 0 ^Q x", ""},                // no copies; the key is still read
        {"ESC - 1 ^Q x", ""},
        {"^Q ^Q", "\x11\n"},
        {"^Q A-x", "A-x\n"},              // no single byte: its name
    };
    for (const Case& c : cases) {
        set_current_text("");
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.result) << c.keys;
    }
}

TEST_F(CharacterCommands, ViewModeRefusesChanges) {
    set_current_text("abcd");
    put_dot(1, 2);
    text_state.current_buffer->modes |= MD_VIEW;
    for (const char* keys : {"^T", "^D", "^H", "^K", "^O", "RET", "^X^O"}) {
        type_keys(keys);
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]") << keys;
        EXPECT_EQ(current_text(), "abcd\n") << keys;
    }
    type_keys("^Q x");  // refused before reading: x is an ordinary key then
    EXPECT_EQ(current_text(), "abcd\n");
}

TEST_F(CharacterCommands, DeleteNextCharacter) {
    set_current_text("abcdef\ngh");
    put_dot(1, 5);
    type_keys("^D");
    EXPECT_EQ(current_text(), "abcde\ngh\n");
    type_keys("^D");  // the line end
    EXPECT_EQ(current_text(), "abcdegh\n");
    EXPECT_TRUE(kill_empty());  // without an argument nothing is saved
    put_dot(1, 0);
    type_keys("ESC 2 ^D ESC 2 ^D");  // with an argument: killed, one kill buffer
    EXPECT_EQ(current_text(), "egh\n");
    EXPECT_EQ(kill_text(), "abcd");
    type_keys("ESC - 1 ^D");  // negative: backward
    EXPECT_EQ(dot(), Pos(1, 0));
    // Four characters are left, "egh" and its line break, so a count of 100 fails. They are
    // deleted all the same: FALSE does not mean the text is untouched.
    EXPECT_EQ(cmd_delete_next_character(FALSE, 100), FALSE);  // runs off the end
    EXPECT_EQ(current_text(), "");
}

TEST_F(CharacterCommands, DeletePreviousCharacter) {
    set_current_text("ab\ncd");
    put_dot(2, 1);
    type_keys("^H");
    EXPECT_EQ(current_text(), "ab\nd\n");
    type_keys("DEL");  // the line end
    EXPECT_EQ(current_text(), "abd\n");
    EXPECT_EQ(dot(), Pos(1, 2));
    type_keys("ESC 2 DEL");
    EXPECT_EQ(current_text(), "d\n");
    // Killed backward, the text still keeps its reading order.
    EXPECT_EQ(kill_text(), "ab");
    EXPECT_EQ(cmd_delete_previous_character(FALSE, 1), FALSE);  // start of the buffer
    EXPECT_EQ(current_text(), "d\n");
    EXPECT_EQ(cmd_delete_previous_character(TRUE, -1), TRUE);  // negative: forward
    EXPECT_EQ(current_text(), "\n");
}

TEST_F(CharacterCommands, DeletePreviousNotesTheDotForUndo) {
    set_current_text("abc");
    put_dot(1, 3);
    EXPECT_EQ(cmd_delete_previous_character(FALSE, 1), TRUE);
    const UndoRecord* r = text_state.current_buffer->undo_list;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, UNDO_DSTR);
    ASSERT_NE(r->next, nullptr);
    EXPECT_EQ(r->next->kind, UNDO_CPOS);
    // The deletion leaves the dot at offset 2; this record keeps the 3 it had before.
    EXPECT_EQ(r->next->offset, 3);
}

}  // namespace
