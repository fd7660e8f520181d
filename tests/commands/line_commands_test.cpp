/*
 * Checks the commands that open, split, blank out, kill and insert lines, and the two that write
 * and clear the message line. Most tests load a text, place the dot, then either type keys through
 * the key bindings or call the command directly when its TRUE or FALSE answer matters. Positions
 * are pairs of a line counted from 1 and an offset counted from 0. A text loaded without a final
 * line feed reads back with one, so "abc" is compared as "abc\n".
 */
#include <string>

#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "ground/keys.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"

namespace {

class LineCommands : public EditorFixture {
protected:
    // Commands without a default key get one for the test.
    void bind(const char* key, std::string_view command) {
        // A failed ASSERT returns from bind only, not from the test that called it, so the command
        // name is printed here to explain the key failures that follow.
        ASSERT_NE(find_command(command), nullptr) << command;
        ASSERT_EQ(add_binding(parse_key_name(key), BIND_COMMAND, find_command(command), nullptr), TRUE);
    }
};

TEST_F(LineCommands, OpenLineKeepsTheDotBeforeTheBreaks) {
    set_current_text("abc");
    put_dot(1, 1);
    type_keys("^O");
    EXPECT_EQ(current_text(), "a\nbc\n");
    EXPECT_EQ(dot(), Pos(1, 1));
    // The dot still stands before the first break, so three more breaks pile up behind it: one
    // plus three gives four line feeds between "a" and "bc".
    type_keys("ESC 3 ^O");
    EXPECT_EQ(current_text(), "a\n\n\n\nbc\n");
    EXPECT_EQ(dot(), Pos(1, 1));
    // A count of 0 succeeds without inserting and a negative one is refused. The text check below
    // covers both calls.
    EXPECT_EQ(cmd_open_line(TRUE, 0), TRUE);
    EXPECT_EQ(cmd_open_line(TRUE, -1), FALSE);
    EXPECT_EQ(current_text(), "a\n\n\n\nbc\n");
}

TEST_F(LineCommands, NewlineSplitsTheLine) {
    set_current_text("abcd");
    put_dot(1, 2);
    type_keys("RET");
    EXPECT_EQ(current_text(), "ab\ncd\n");
    EXPECT_EQ(dot(), Pos(2, 0));
    type_keys("^U 2 RET");
    EXPECT_EQ(current_text(), "ab\n\n\ncd\n");
    EXPECT_EQ(dot(), Pos(4, 0));
    EXPECT_EQ(cmd_newline(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_newline(TRUE, 0), TRUE);
    EXPECT_EQ(current_text(), "ab\n\n\ncd\n");
}

TEST_F(LineCommands, NewlineInWrapAndCModeBreaksPlainly) {
    set_current_text("a very long line that passes the fill column");
    // Both modes are on and the line runs far past column 10, so a RET that wrapped or indented
    // would show up as an additional break or as blanks in the result.
    text_state.current_buffer->modes |= MD_WRAP | MD_CMODE;
    word_state.fillcol = 10;
    cmd_end_of_line(FALSE, 1);
    type_keys("RET");
    EXPECT_EQ(current_text(), "a very long line that passes the fill column\n\n");
}

TEST_F(LineCommands, DeleteBlankLines) {
    struct Case {
        const char* text;
        int line;  // 0: the end of the buffer
        const char* result;
        Pos dot;
    } cases[] = {
        {"a\n\n\n\nb", 3, "a\nb\n", {2, 0}},  // between two text lines: all go
        {"a\n\n\nb", 1, "a\nb\n", {2, 0}},    // on a text line: the ones below go
        {"\n\n\nb", 2, "\nb\n", {2, 0}},      // a blank first line stays
        {"a\nb", 1, "a\nb\n", {1, 0}},        // none: nothing happens
        {"a\n\n", 0, "a\n", {0, 0}},          // at the end of the buffer
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        if (c.line == 0) cmd_end_of_file(FALSE, 1);
        else put_dot(c.line, 0);
        type_keys("^X^O");
        EXPECT_EQ(current_text(), c.result) << c.text;
        // Lines count from 1, so a 0 in the expected dot is free to stand for the end of the
        // buffer, just as it does in the line field.
        if (c.dot.first == 0) {
            EXPECT_TRUE(dot_at_end()) << c.text;
        } else {
            EXPECT_EQ(dot(), c.dot) << c.text;
        }
    }
    set_current_text("");
    EXPECT_EQ(cmd_delete_blank_lines(FALSE, 1), TRUE);  // empty buffer
}

TEST_F(LineCommands, KillToEndOfLineAmounts) {
    struct Case {
        const char* keys;
        Pos at;
        const char* result;
        // A line end inside the killed text is expected as "\r", not "\n". "ESC 2 ^K" from offset
        // 1 of "abc" thus kills "bc\rdef\r" and joins "a" to "ghi".
        const char* killed;
    } cases[] = {
        {"^K", {1, 1}, "a\ndef\nghi\n", "bc"},
        {"^K ^K", {1, 1}, "adef\nghi\n", "bc\r"},          // the second joins; one kill buffer
        {"^K ^K ^K", {1, 1}, "a\nghi\n", "bc\rdef"},
        {"ESC 0 ^K", {1, 2}, "c\ndef\nghi\n", "ab"},         // the start of the line to the dot
        {"ESC 2 ^K", {1, 1}, "aghi\n", "bc\rdef\r"},         // line ends included
        {"ESC 2 ^K", {2, 0}, "abc\n", "def\rghi\r"},         // the last line end too
        {"ESC - 1 ^K", {2, 1}, "ef\nghi\n", "abc\rd"},      // backward over whole lines
        {"ESC 4 ^K", {2, 1}, "abc\ndef\nghi\n", ""},         // past the end: nothing
        {"ESC - 2 ^K", {2, 1}, "abc\ndef\nghi\n", ""},       // past the start: nothing
        {"^K ^B ^F ^K", {1, 1}, "adef\nghi\n", "\r"},     // a motion starts a new kill
    };
    for (const Case& c : cases) {
        // The text is renewed for each row because the kills change it. The first row that goes
        // past the end expects an empty kill text although the row before it killed "abc\rd".
        set_current_text("abc\ndef\nghi");
        put_dot(c.at.first, c.at.second);
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.result) << c.keys;
        EXPECT_EQ(kill_text(), c.killed) << c.keys;
    }
}

TEST_F(LineCommands, KillToEndOfLineFailuresReportFalse) {
    set_current_text("abc\ndef");
    put_dot(2, 1);
    EXPECT_EQ(cmd_kill_to_end_of_line(TRUE, 2), FALSE);
    EXPECT_EQ(cmd_kill_to_end_of_line(TRUE, -2), FALSE);
    EXPECT_EQ(cmd_kill_to_end_of_line(TRUE, INT_MIN), FALSE);
    EXPECT_EQ(current_text(), "abc\ndef\n");
    // Without a count there is still nothing to kill once the dot is past the last line.
    cmd_end_of_file(FALSE, 1);
    EXPECT_EQ(cmd_kill_to_end_of_line(FALSE, 1), FALSE);
}

TEST_F(LineCommands, InsertStringRepeatsTheReply) {
    bind("FN1", "insert-string");
    struct Case {
        const char* keys;
        const char* result;
    } cases[] = {
        {"FN1\n\"ab\"\nESC", "xab\n"},
        {"ESC 3 FN1\n\"ab\"\nESC", "xababab\n"},
        {"ESC - 2 FN1\n\"ab\"\nESC", "xabab\n"},            // the sign is ignored
        {"FN1\n\"a\"\nRET\n\"b\"\nESC", "xa\nb\n"},           // the reply may hold line breaks
        {"FN1\n\"ab\"\n^G", "x\n"},
        {"ESC 0 FN1\n\"ab\"\nESC", "x\n"},
    };
    for (const Case& c : cases) {
        set_current_text("x");
        cmd_end_of_line(FALSE, 1);
        // The quoted part is typed as the reply and ESC ends it. That leaves RET free to put a
        // line break into the reply, while ^G gives it up.
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.result) << c.keys;
    }
}

TEST_F(LineCommands, InsertStringRefusesInViewMode) {
    bind("FN1", "insert-string");
    set_current_text("x");
    text_state.current_buffer->modes |= MD_VIEW;
    type_keys("ESC 5 FN1\n\"ab\"\nESC");
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(current_text(), "x\n");
}

TEST_F(LineCommands, OverwriteStringTypesOver) {
    bind("FN2", "overwrite-string");
    set_current_text("abcdef");
    put_dot(1, 1);
    // "XY" twice covers the four characters "bcde" from offset 1, so "f" survives and the dot ends
    // at 1 + 4 = 5.
    type_keys("ESC 2 FN2\n\"XY\"\nESC");
    EXPECT_EQ(current_text(), "aXYXYf\n");
    EXPECT_EQ(dot(), Pos(1, 5));
}

TEST_F(LineCommands, MessageCommands) {
    bind("FN3", "write-message");
    type_keys("FN3\n\"100%% done\"\nRET");
    EXPECT_EQ(message_line(), "100%% done");  // shown as typed, not as a format
    // Clearing has to empty the line even while messages are turned off.
    message_state.discmd = false;
    EXPECT_EQ(cmd_clear_message_line(FALSE, 1), TRUE);
    EXPECT_EQ(message_line(), "");
}

}  // namespace
