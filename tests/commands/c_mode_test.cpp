#include <string>

#include "commands/dot_helpers.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "support/editor_fixture.h"

namespace {

class CMode : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        terminal().tpause = 0;  // no resting cursor in these tests
    }
    void c_text(std::string_view text) {
        set_current_text(text);
        text_state.current_buffer->modes |= MD_CMODE;
    }
};

TEST_F(CMode, EnterIndentsLikeTheLineAbove) {
    c_text("int f() {");
    cmd_end_of_line(FALSE, 1);
    type_keys("RET");  // after "{": one level more
    EXPECT_EQ(current_text(), "int f() {\n\t\n");
    type_keys("\"x;\"\nRET");
    EXPECT_EQ(current_text(), "int f() {\n\tx;\n\t\n");
    type_keys("RET");  // a blank line: its blanks go, the next copies the last text line
    EXPECT_EQ(current_text(), "int f() {\n\tx;\n\n\t\n");
    c_text("    if (a) {   ");  // blanks after the brace go first
    cmd_end_of_line(FALSE, 1);
    tab_state.softtab = 4;
    type_keys("RET");
    EXPECT_EQ(current_text(), "    if (a) {\n        \n");
    c_text("ab{cd");  // in the middle of a line: no indentation
    put_dot(1, 3);
    type_keys("RET");
    EXPECT_EQ(current_text(), "ab{\ncd\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "ab{cd\n");
}

TEST_F(CMode, CloseBraceOutdentsToItsPartnersLine) {
    c_text("void f() {\n\tif (x) {\n\t\ty;");
    cmd_end_of_file(FALSE, 1);
    type_keys("^B RET");
    EXPECT_EQ(current_text(), "void f() {\n\tif (x) {\n\t\ty;\n\t\t\n");
    type_keys("}");
    EXPECT_EQ(current_text(), "void f() {\n\tif (x) {\n\t\ty;\n\t}\n");
    type_keys("RET }");
    EXPECT_EQ(current_text(), "void f() {\n\tif (x) {\n\t\ty;\n\t}\n}\n");
    type_keys("^_");  // the outdent and the brace are one step
    EXPECT_EQ(current_text(), "void f() {\n\tif (x) {\n\t\ty;\n\t}\n\t\n");
    type_keys("^_");  // and so are the line break and its indentation
    EXPECT_EQ(current_text(), "void f() {\n\tif (x) {\n\t\ty;\n\t}\n");
}

TEST_F(CMode, CloseBraceCases) {
    struct Case {
        const char* text;
        Pos dot;
        const char* result;
    } cases[] = {
        {"{\n\t\tx;\n\t\t", {3, 2}, "{\n\t\tx;\n}\n"},                 // out to column 0
        {"    {\n", {2, 0}, "    {\n    }\n"},                          // in with blanks and tabs
        {"\t\t\t{\n", {2, 0}, "\t\t\t{\n\t\t\t}\n"},
        {"{\n  x;  ", {2, 7}, "{\n  x;  }\n"},                          // after text: as typed
        {"\t\tno partner\n\t\t", {2, 2}, "\t\tno partner\n\t\t}\n"},    // unmatched: as typed
        {"{\n  {}\n  ", {3, 2}, "{\n  {}\n}\n"},                        // a closed pair is skipped
        {"{\n  x = '{';\n  ", {3, 2}, "{\n  x = '{';\n}\n"},            // a quoted brace is no partner
        {"  {\n  s = \"}\"; // }\n      ", {3, 6}, "  {\n  s = \"}\"; // }\n  }\n"},
    };
    for (const Case& c : cases) {
        c_text(c.text);
        put_dot(c.dot.first, c.dot.second);
        type_keys("}");
        EXPECT_EQ(current_text(), c.result) << c.text;
    }
}

TEST_F(CMode, HashGoesToTheLeftMargin) {
    c_text("  \t");
    cmd_end_of_line(FALSE, 1);
    type_keys("ESC 3 #");  // one "#" whatever the count
    EXPECT_EQ(current_text(), "#\n");
    c_text("x = 1; ");
    cmd_end_of_line(FALSE, 1);
    type_keys("\"#\"");
    EXPECT_EQ(current_text(), "x = 1; #\n");
    set_current_text("  ");
    text_state.current_buffer->modes &= ~MD_CMODE;
    cmd_end_of_line(FALSE, 1);
    type_keys("\"#\"");  // not in C mode
    EXPECT_EQ(current_text(), "  #\n");
}

TEST_F(CMode, FlashLeavesTheDotAfterTheTypedFence) {
    c_text("f(a, b");
    cmd_end_of_line(FALSE, 1);
    terminal().tpause = 1;
    type_keys(")");
    EXPECT_EQ(current_text(), "f(a, b)\n");
    EXPECT_EQ(dot(), Pos(1, 7));
    type_keys("]");  // nothing to match: nothing shown
    EXPECT_EQ(dot(), Pos(1, 8));
    EXPECT_EQ(flash_matching_fence(')'), TRUE);
    EXPECT_EQ(dot(), Pos(1, 8));
}

// Where the cursor stood each time the flash asked whether a key was waiting.
int seen_row = -1, seen_column = -1;
bool note_cursor() {
    seen_row = memory_terminal.cursor_row;
    seen_column = memory_terminal.cursor_column;
    return false;
}

TEST_F(CMode, FlashRestsTheCursorOnThePartner) {
    c_text("x\n  (ab)");
    cmd_end_of_file(FALSE, 1);
    type_keys("^B");
    EXPECT_EQ(dot(), Pos(2, 6));
    terminal().tpause = 1;
    terminal().type_ahead = note_cursor;
    EXPECT_EQ(flash_matching_fence(')'), TRUE);
    EXPECT_EQ(seen_row, 1);
    EXPECT_EQ(seen_column, 2);
    EXPECT_EQ(dot(), Pos(2, 6));
}

TEST_F(CMode, FlashSearchStopsAboveTheWindow) {
    std::string text = "(\n";
    for (int i = 0; i < 60; ++i) text += "line\n";
    c_text(text);
    cmd_end_of_file(FALSE, 1);
    type_keys(")");
    FencePlace found;
    const Window* w = window_state.current_window;
    EXPECT_FALSE(find_opening_fence({w->dot_line, 0}, ')', w->top_line->prev, found));
    EXPECT_TRUE(find_opening_fence({w->dot_line, 0}, ')', nullptr, found));
    EXPECT_EQ(line_index_of(found.line), 1);
}

using Fences = EditorFixture;

TEST_F(Fences, GotoMatchingFence) {
    struct Case {
        const char* text;
        bool c_mode;
        Pos from;
        int status;
        Pos to;
    } cases[] = {
        {"f(a(b)c)d", false, {1, 1}, TRUE, {1, 7}},
        {"f(a(b)c)d", false, {1, 7}, TRUE, {1, 1}},
        {"f(a(b)c)d", false, {1, 3}, TRUE, {1, 5}},
        {"{\n  [x]\n}", false, {1, 0}, TRUE, {3, 0}},       // across lines
        {"{\n  [x]\n}", false, {3, 0}, TRUE, {1, 0}},
        {"((a)", false, {1, 0}, FALSE, {1, 0}},            // unmatched
        {"a)", false, {1, 1}, FALSE, {1, 1}},
        {"(]", false, {1, 0}, FALSE, {1, 0}},              // another kind is no partner
        {"letter", false, {1, 2}, FALSE, {1, 2}},
        {"(x)", false, {1, 3}, FALSE, {1, 3}},             // a line end is no fence
        {"f('(', x)", false, {1, 1}, FALSE, {1, 1}},       // quotes mean nothing outside C mode
        {"f('(', x)", true, {1, 1}, TRUE, {1, 8}},         // in C mode a quoted fence is skipped
        {"s = \"(a)\";", true, {1, 5}, TRUE, {1, 7}},      // inside quotes, quotes are matched
        {"f( // )\n)", true, {1, 1}, TRUE, {2, 0}},        // and so is a comment
        {"x = '\\'' + (a)", true, {1, 11}, TRUE, {1, 13}}, // an escaped quote does not end it
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        if (c.c_mode) text_state.current_buffer->modes |= MD_CMODE;
        put_dot(c.from.first, c.from.second);
        int beeps = memory_terminal.beeps;
        EXPECT_EQ(cmd_goto_matching_fence(FALSE, 1), c.status) << c.text;
        EXPECT_EQ(dot(), c.to) << c.text;
        EXPECT_EQ(memory_terminal.beeps - beeps, c.status == TRUE ? 0 : 1) << c.text;
    }
    set_current_text("(");
    cmd_end_of_file(FALSE, 1);
    EXPECT_EQ(cmd_goto_matching_fence(FALSE, 1), FALSE);  // the end of the buffer
    type_keys("M-< M-^F");
    EXPECT_EQ(dot(), Pos(1, 0));
    text_state.current_buffer->modes |= MD_VIEW;  // a motion: allowed in VIEW mode
    set_current_text("()");
    EXPECT_EQ(cmd_goto_matching_fence(FALSE, 1), TRUE);
}

}  // namespace
