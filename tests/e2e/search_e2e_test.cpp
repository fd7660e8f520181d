// Searching as the user sees it: the cursor on the match and the match shown in
// reverse video, from the keys and from the "-s" option.
#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_fixture.h"

namespace {

class Search : public PtyEditorFixture {
protected:
    void start(std::vector<std::string> args) {
        PtyOptions o;
        o.files = {{"a.txt", "the quick brown fox\nbrown bread\n"}};
        o.args = std::move(args);
        PtyEditorFixture::start(o);
    }
    // The columns of a row shown in reverse video, as a string of '#' and '.'.
    std::string reverse_cells(int row, int columns) {
        std::string out;
        for (int c = 0; c < columns; ++c) out += pty_cell_reverse(s, row, c) ? '#' : '.';
        return out;
    }
    void expect_cursor(int row, int column) {
        int r, c;
        pty_cursor(s, r, c);
        EXPECT_EQ(r, row);
        EXPECT_EQ(c, column);
    }
};

TEST_F(Search, TheMatchIsHighlightedAndTheCursorAfterIt) {
    start({"a.txt"});
    keys("\x13");
    ASSERT_TRUE(pty_wait_for_text(s, "Search <META>:")) << pty_screen(s);
    keys("BROWN\x1b");
    EXPECT_EQ(reverse_cells(0, 20), "..........#####.....") << pty_screen(s);
    expect_cursor(0, 15);
    // The next one: the highlight moves with it.
    keys("\x13\x1b");
    EXPECT_EQ(reverse_cells(0, 20), "....................");
    EXPECT_EQ(reverse_cells(1, 12), "#####.......");
    expect_cursor(1, 5);
    keys("\x13\x1b");
    EXPECT_NE(pty_row(s, 23).find("Not found"), std::string::npos) << pty_screen(s);
}

TEST_F(Search, StartOptionSearchesAtOnce) {
    start({"-sfox", "a.txt"});
    EXPECT_EQ(reverse_cells(0, 20), "................###.") << pty_screen(s);
    expect_cursor(0, 19);
}

TEST_F(Search, IncrementalSearchFollowsTheTyping) {
    start({"a.txt"});
    keys("\x18s");  // ^XS
    ASSERT_TRUE(pty_wait_for_text(s, "ISearch: <META>:")) << pty_screen(s);
    keys("b");
    expect_cursor(0, 11);
    keys("r");
    expect_cursor(0, 12);
    EXPECT_NE(pty_row(s, 23).find("<META>: br"), std::string::npos) << pty_row(s, 23);
    keys("\x13");  // ^S: the next one
    expect_cursor(1, 2);
    keys("\x7f");  // the delete key takes the ^S back
    expect_cursor(0, 12);
    keys("\x1b");
    expect_cursor(0, 12);
    EXPECT_EQ(pty_row(s, 23), "");
}

TEST_F(Search, QueryReplaceAsksOnTheMatch) {
    start({"a.txt"});
    keys("\x1b\x12");  // M-^R
    ASSERT_TRUE(pty_wait_for_text(s, "Query replace <META>:")) << pty_screen(s);
    keys("brown\x1b");
    ASSERT_TRUE(pty_wait_for_text(s, "with <META>:")) << pty_screen(s);
    keys("red\x1b");
    ASSERT_TRUE(pty_wait_for_text(s, "Replace 'brown' with 'red'?")) << pty_screen(s);
    expect_cursor(0, 10);
    EXPECT_EQ(reverse_cells(0, 20), "..........#####.....");
    keys("y");
    EXPECT_EQ(pty_row(s, 0), "the quick red fox");
    expect_cursor(1, 0);
    keys("n");
    EXPECT_NE(pty_row(s, 23).find("1 substitutions"), std::string::npos) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 1), "brown bread");
}

}  // namespace
