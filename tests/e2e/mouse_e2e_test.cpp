// The mouse in a real terminal: SGR and X10 reports place the cursor, drag mode
// lines and text, mark and copy regions, the wheel scrolls; reports outside the
// layout are ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/editor_fixture.h"
#include "e2e/pty_session.h"

namespace {

class Mouse : public PtyEditorFixture {
protected:
    Mouse() { answer_wait_ms = 500; }
    void start(const std::string& text, int rows = 24, int columns = 80) {
        PtyOptions o;
        o.rows = rows;
        o.columns = columns;
        o.args = {"a.txt"};
        o.files = {{"a.txt", text}};
        PtyEditorFixture::start(o);
    }
    // SGR report, 0-based row and column; button 0 left, 2 right, +32 motion.
    static std::string sgr(int button, int row, int column, bool release = false) {
        return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column + 1) + ";" +
               std::to_string(row + 1) + (release ? "m" : "M");
    }
    void click(int row, int column) { keys(sgr(0, row, column) + sgr(0, row, column, true)); }
    int cursor_row() {
        int r, c;
        pty_cursor(s, r, c);
        return r;
    }
    int cursor_column() {
        int r, c;
        pty_cursor(s, r, c);
        return c;
    }
};

std::string numbered_lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line" + std::to_string(i) + "\n";
    return text;
}

TEST_F(Mouse, ClickInAnotherWindowSelectsItAndPlacesTheDot) {
    start("top\n\tabc\nshort\n" + numbered_lines(40));
    keys("\x18" "2");  // two windows: 0-10 and 12-22
    std::vector<int> modes = mode_line_rows();
    ASSERT_EQ(modes.size(), 2u) << pty_screen(s);
    int lower = modes[0] + 1;
    ASSERT_EQ(pty_row(s, lower + 1), "        abc") << pty_screen(s);
    // Column 9 is the "b" after the tab.
    click(lower + 1, 9);
    EXPECT_EQ(cursor_row(), lower + 1);
    EXPECT_EQ(cursor_column(), 9);
    keys("X");
    EXPECT_EQ(pty_row(s, lower + 1), "        aXbc") << pty_screen(s);
    // The upper window still shows the text as it was before the click... and the
    // same buffer: it shows the change too.
    EXPECT_EQ(pty_row(s, 1), "        aXbc") << pty_screen(s);
    // Past the end of a line: the end of that line.
    click(lower + 2, 40);
    keys("Y");
    EXPECT_EQ(pty_row(s, lower + 2), "shortY") << pty_screen(s);
}

TEST_F(Mouse, ClickOnAnExtendedLineLandsOnTheColumnShown) {
    std::string longline;
    for (int i = 0; i < 200; ++i) longline += static_cast<char>('a' + i % 26);
    start("first\n" + longline + "\n");
    keys("\x0e\x05");  // ^N ^E: the dot at the end of the long line, shown scrolled sideways
    unsigned shown = pty_cell(s, 1, 10);
    ASSERT_NE(pty_row(s, 1).substr(0, 10), longline.substr(0, 10)) << pty_screen(s);
    click(1, 10);
    keys("X");
    EXPECT_EQ(pty_cell(s, 1, 10), static_cast<unsigned>('X')) << pty_screen(s);
    EXPECT_EQ(pty_cell(s, 1, 11), shown) << pty_screen(s);
}

TEST_F(Mouse, ClickBelowTheTextEndsTheBufferOnlyOnTheFirstRowAfterIt) {
    start("one\ntwo\n");
    click(2, 5);  // the first row after the text: the end of the buffer
    keys("X");
    EXPECT_EQ(pty_row(s, 2), "X") << pty_screen(s);
    click(0, 1);
    click(10, 5);  // further down: the dot stays where it was
    keys("Y");
    EXPECT_EQ(pty_row(s, 0), "oYne") << pty_screen(s);
}

TEST_F(Mouse, DraggingAModeLineResizesTheWindows) {
    start(numbered_lines(60));
    keys("\x18" "2");
    std::vector<int> before = mode_line_rows();
    ASSERT_EQ(before.size(), 2u);
    int top = before[0];
    // Up by two rows, through motion reports as a terminal sends them.
    keys(sgr(0, top, 5) + sgr(32, top - 1, 5) + sgr(32, top - 2, 5) + sgr(0, top - 2, 5, true));
    EXPECT_EQ(mode_line_rows(), (std::vector<int>{top - 2, before[1]})) << pty_screen(s);
    // Down by three.
    keys(sgr(0, top - 2, 5) + sgr(0, top + 1, 5, true));
    EXPECT_EQ(mode_line_rows(), (std::vector<int>{top + 1, before[1]})) << pty_screen(s);
    // The bottom window's mode line stays.
    keys(sgr(0, before[1], 5) + sgr(0, before[1] - 3, 5, true));
    EXPECT_EQ(mode_line_rows(), (std::vector<int>{top + 1, before[1]})) << pty_screen(s);
}

TEST_F(Mouse, DraggingTextScrollsTheWindow) {
    start(numbered_lines(60));
    keys(sgr(0, 10, 2) + sgr(0, 7, 2, true));
    EXPECT_EQ(pty_row(s, 0), "line3") << pty_screen(s);
}

TEST_F(Mouse, RightDragMarksHighlightsAndCopiesTheRegion) {
    start("alpha beta\ngamma delta\nlast\n");
    keys(sgr(2, 0, 6) + sgr(34, 0, 8) + sgr(34, 1, 3));
    EXPECT_TRUE(pty_cell_reverse(s, 0, 7)) << "the dragged span is highlighted";
    EXPECT_TRUE(pty_cell_reverse(s, 1, 1));
    EXPECT_FALSE(pty_cell_reverse(s, 0, 2));
    keys(sgr(2, 1, 3, true));
    EXPECT_EQ(pty_row(s, 0), "alpha beta") << "copying leaves the text";
    keys("\x1b>");  // M->: the end of the buffer
    keys("\x19");   // ^Y
    EXPECT_EQ(pty_row(s, 3), "beta") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 4), "gam") << pty_screen(s);
}

TEST_F(Mouse, RightClickYanksAndAPressWhereADragEndedKillsIt) {
    start("one two three\n");
    keys("\x1b "  "\x1b" "f" "\x1b" "w");  // M-space, M-F, M-W: "one" is copied
    keys(sgr(2, 0, 13) + sgr(2, 0, 13, true));  // a right click at the end yanks
    EXPECT_EQ(pty_row(s, 0), "one two threeone") << pty_screen(s);
    // A right drag over "two " copies it; pressing again where it ended kills it.
    keys(sgr(2, 0, 4) + sgr(34, 0, 8) + sgr(2, 0, 8, true));
    EXPECT_EQ(pty_row(s, 0), "one two threeone") << pty_screen(s);
    keys(sgr(2, 0, 8));
    EXPECT_EQ(pty_row(s, 0), "one threeone") << pty_screen(s);
    keys(sgr(2, 0, 8, true));
}

TEST_F(Mouse, ReportsOutsideTheLayoutAreIgnored) {
    start("one\ntwo\n", 24, 80);
    // A layout smaller than the terminal: reports to its right and below it name no cell.
    keys("\x15" "12" "\x1b" "x" "change-screen-size\r");
    keys("\x15" "40" "\x1b" "x" "change-screen-width\r");
    ASSERT_EQ(mode_line_rows(), std::vector<int>{10}) << pty_screen(s);
    click(0, 60);
    click(20, 2);
    // X10 form with the largest coordinates it can carry.
    keys(std::string("\x1b[M") + char(32) + char(255) + char(255) + "\x1b[M" + char(35) + char(255) +
         char(255));
    // And SGR coordinates far beyond any terminal.
    keys(sgr(0, 5000, 5000) + sgr(0, 5000, 5000, true) + sgr(2, 300, 300) + sgr(34, 301, 2) +
         sgr(2, 301, 2, true));
    keys("Z");
    EXPECT_EQ(pty_row(s, 0), "Zone") << pty_screen(s);
    EXPECT_FALSE(s.exited);
}

TEST_F(Mouse, TheWheelInsertsNothing) {
    start(numbered_lines(60));
    // Up at the start moves nothing; down scrolls three lines and the dot follows.
    keys(sgr(64, 5, 5) + sgr(65, 5, 5) + "Q");
    EXPECT_EQ(pty_row(s, 0), "Qline3") << pty_screen(s);
}

// The wheel scrolls the window under the pointer three lines a notch, as the
// terminal's own wheel would, without making it current; the dot stays unless it
// would leave its window, and then keeps its column on the nearest row shown.
TEST_F(Mouse, TheWheelScrollsTheWindowUnderThePointer) {
    start(numbered_lines(60));
    keys("\x18" "2");  // two windows
    std::vector<int> modes = mode_line_rows();
    ASSERT_EQ(modes.size(), 2u) << pty_screen(s);
    int lower = modes[0] + 1;
    keys("\x06\x06");  // the dot at column 2 of line0, in the upper window
    keys(sgr(65, lower + 2, 5));
    EXPECT_EQ(pty_row(s, lower), "line3") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "line0");
    EXPECT_EQ(cursor_row(), 0) << "the upper window stays current";
    EXPECT_EQ(cursor_column(), 2);
    keys(sgr(65, 3, 5) + sgr(65, 3, 5));  // six lines: line0 leaves the window
    EXPECT_EQ(pty_row(s, 0), "line6") << pty_screen(s);
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(cursor_column(), 2);
    keys(sgr(64, 3, 5));  // back three: the dot is still shown and stays
    EXPECT_EQ(pty_row(s, 0), "line3") << pty_screen(s);
    EXPECT_EQ(cursor_row(), 3);
    keys(sgr(64, 3, 5) + sgr(64, 3, 5));  // at the start the scrolling stops
    EXPECT_EQ(pty_row(s, 0), "line0") << pty_screen(s);
    EXPECT_EQ(cursor_row(), 6);
    keys("Q");
    EXPECT_EQ(pty_row(s, 6), "liQne6") << pty_screen(s);
    EXPECT_EQ(pty_row(s, lower), "line3") << "the lower window was left where it was";
    // The lower window's dot followed it onto line3 in column 0; line3 goes off the
    // top now, so the dot lands on the new top line, line6 (one buffer: "liQne6").
    keys(sgr(65, lower, 0) + "\x18" "o" "W");  // ^X o: the other window
    EXPECT_EQ(pty_row(s, lower), "WliQne6") << pty_screen(s);
}

TEST_F(Mouse, TheWheelStopsWithTheLastLineAtTheTop) {
    start(numbered_lines(10));
    for (int i = 0; i < 5; ++i) keys(sgr(65, 2, 2));
    EXPECT_EQ(pty_row(s, 0), "line9") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 1), "");
    EXPECT_EQ(cursor_row(), 0);
}

// The wheel keys are keys like any other: bound again or unbound.
TEST_F(Mouse, TheWheelKeysCanBeBoundAgainAndUnbound) {
    start(numbered_lines(60));
    keys("\x1b\x18" "bind-to-key next-line MSh\r");
    keys(sgr(65, 5, 5) + sgr(65, 5, 5) + "Q");
    EXPECT_EQ(pty_row(s, 2), "Qline2") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "line0");
    keys("\x1b\x18" "unbind-key MSg\r");
    keys(sgr(64, 5, 5));
    EXPECT_EQ(pty_row(s, 23), "[Key not bound]") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "line0");
}

TEST_F(Mouse, MsflagTurnsTheTerminalsReportingOffAndOn) {
    start("one\n");
    EXPECT_NE(s.mouse_mode, 0);
    keys("\x1b\x18" "set $msflag FALSE\r");
    EXPECT_EQ(s.mouse_mode, 0) << "the terminal's own selection works now";
    keys("\x1b\x18" "set $msflag TRUE\r");
    EXPECT_NE(s.mouse_mode, 0);
}

TEST_F(Mouse, RightPressAtTheCornerMakesAScreenAndTheMessageLineDeletesIt) {
    start("one\n");
    keys(sgr(2, 0, 0));
    EXPECT_NE(pty_screen(s).find("[Switched to screen SCREEN0]"), std::string::npos) << pty_screen(s);
    keys(sgr(2, 0, 0, true));
    // Right press and release on the message line with two screens deletes the shown one.
    keys(sgr(2, 23, 5) + sgr(2, 23, 5, true));
    keys("\x1b" "x" "list-screens\r");
    EXPECT_EQ(pty_screen(s).find("SCREEN0"), std::string::npos) << pty_screen(s);
    EXPECT_NE(pty_screen(s).find("MAIN"), std::string::npos) << pty_screen(s);
}

}  // namespace
