/*
 * Drives the tab key and the commands that detab, entab and trim region lines, by typed keys or
 * direct calls, and compares buffer text, dot and messages. A region lies between the dot and mark
 * 0, so a case loads its text first and then places both. An explicit count replaces the mark. The
 * soft tab size lives in tab_state and the hard one in text_state, and both carry over from one
 * step of a test to the next.
 */
#include <string>

#include "commands/dot_helpers.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "display/display.h"
#include "ground/message.h"
#include "support/editor_fixture.h"

namespace {

using Tabs = EditorFixture;

void put_mark(int line, int32_t offset) {
    Window* w = window_state.current_window;
    w->mark_line[0] = line == 0 ? w->buffer->header_line : nth_line(line);
    w->mark_offset[0] = offset;
}

TEST_F(Tabs, HandleTab) {
    set_current_text("abcdef");
    cmd_end_of_line(FALSE, 1);
    type_keys("TAB");
    EXPECT_EQ(current_text(), "abcdef\t\n");
    type_keys("ESC 4 TAB");  // an argument sets the soft tab size only
    EXPECT_EQ(tab_state.softtab, 4);
    EXPECT_EQ(current_text(), "abcdef\t\n");
    // The soft tab size of 4 outlives the new text; the next TAB relies on it.
    set_current_text("abcdef");
    cmd_end_of_line(FALSE, 1);
    type_keys("TAB");  // column 6 to 8
    EXPECT_EQ(current_text(), "abcdef  \n");
    // Column 8 is already a stop, so a full four blanks go in, up to column 12.
    type_keys("TAB");
    EXPECT_EQ(current_text(), "abcdef      \n");
    type_keys("ESC 0 TAB TAB");  // 0: real tabs again
    EXPECT_EQ(tab_state.softtab, 0);
    EXPECT_EQ(current_text(), "abcdef      \t\n");
    EXPECT_EQ(cmd_handle_tab(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_handle_tab(TRUE, 1), TRUE);  // an argument of 1 inserts
    EXPECT_EQ(current_text(), "abcdef      \t\t\n");
    text_state.current_buffer->modes |= MD_VIEW;
    EXPECT_EQ(cmd_handle_tab(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
}

TEST_F(Tabs, DetabAndEntabTexts) {
    struct Case {
        const char* line;
        int hardtab;
        const char* detabbed;
        // Made from line, not from detabbed. Blanks become a tab only once another character
        // follows: 16 columns of blanks at the line end give one tab and 8 blanks.
        const char* entabbed;
    } cases[] = {
        {"a\tb", 8, "a       b", "a\tb"},
        {"a\tb", 4, "a   b", "a\tb"},
        {"        x", 8, "        x", "\tx"},                 // 8 leading blanks: one tab
        {"abcdefg x", 8, "abcdefg x", "abcdefg x"},           // one blank before a stop stays
        {"ab      x", 8, "ab      x", "ab\tx"},
        {"x               y", 8, "x               y", "x\t\ty"},
        {"a       ", 8, "a       ", "a       "},              // blanks to the line end stay
        {"\t\t", 8, "                ", "\t        "},       // the last run reaches the line end
        {"\x01\tb", 8, "\x01      b", "\x01\tb"},             // a control character is two columns
        {"", 8, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detab_text(c.line, c.hardtab), c.detabbed) << c.line << " " << c.hardtab;
        EXPECT_EQ(entab_text(c.line, c.hardtab), c.entabbed) << c.line << " " << c.hardtab;
    }
}

TEST_F(Tabs, DetabEntabAndTrimTheRegionLines) {
    set_current_text("a\tb\n        c  \nd");
    put_dot(1, 0);
    put_mark(2, 3);
    type_keys("^X^D");
    EXPECT_EQ(current_text(), "a       b\n        c  \nd\n");
    EXPECT_EQ(dot(), Pos(3, 0));
    put_dot(1, 0);
    put_mark(2, 3);
    type_keys("^X^E");
    EXPECT_EQ(current_text(), "a\tb\n\tc  \nd\n");
    put_dot(1, 0);
    put_mark(0, 0);
    type_keys("^X^T");
    EXPECT_EQ(current_text(), "a\tb\n\tc\nd\n");
    type_keys("^_");  // each one undone in one step
    EXPECT_EQ(current_text(), "a\tb\n\tc  \nd\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a       b\n        c  \nd\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a\tb\n        c  \nd\n");
}

TEST_F(Tabs, CountedLinesFromTheDot) {
    set_current_text("1\t1\n2\t2\n3\t3\n4\t4");
    put_dot(2, 1);
    type_keys("^U 2 ^X^D");
    EXPECT_EQ(current_text(), "1\t1\n2       2\n3       3\n4\t4\n");
    EXPECT_EQ(dot(), Pos(4, 0));
    type_keys("ESC - 2 ^X^D");  // upward
    EXPECT_EQ(current_text(), "1\t1\n2       2\n3       3\n4       4\n");
    EXPECT_EQ(dot(), Pos(2, 0));
    put_dot(1, 0);
    EXPECT_EQ(cmd_detab_region(TRUE, -5), TRUE);  // stops at the first line
    EXPECT_EQ(current_text(), "1       1\n2       2\n3       3\n4       4\n");
    EXPECT_EQ(dot(), Pos(1, 0));
}

TEST_F(Tabs, TrimKeepsWhatIsLeftOfTheRegionStart) {
    set_current_text("abc    \nx  \t");
    put_dot(1, 5);
    put_mark(0, 0);
    // The region starts at offset 5, so the blanks at 3 and 4 stay and those at 5 and 6 go.
    EXPECT_EQ(cmd_trim_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "abc  \nx\n");
    set_current_text("clean\nlines");
    put_mark(0, 0);
    EXPECT_EQ(cmd_trim_region(FALSE, 1), TRUE);
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);  // nothing to trim
}

TEST_F(Tabs, Refusals) {
    set_current_text("a\tb   ");
    put_mark(0, 0);
    text_state.hardtab = 0;
    EXPECT_EQ(cmd_detab_region(FALSE, 1), FALSE);
    EXPECT_EQ(cmd_entab_region(FALSE, 1), FALSE);
    text_state.hardtab = 8;
    EXPECT_EQ(cmd_detab_region(TRUE, 1), TRUE);
    set_current_text("a\tb   ");
    window_state.current_window->mark_line[0] = nullptr;
    EXPECT_EQ(cmd_trim_region(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "No mark set in this window");
    // With the mark back, only VIEW mode can be the reason for the refusals below.
    put_mark(0, 0);
    text_state.current_buffer->modes |= MD_VIEW;
    for (CommandFunction command : {cmd_detab_region, cmd_entab_region, cmd_trim_region}) {
        EXPECT_EQ(command(FALSE, 1), FALSE);
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
        EXPECT_EQ(current_text(), "a\tb   \n");
    }
}

}  // namespace
