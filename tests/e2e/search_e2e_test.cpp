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

// A bracketed paste typed during an incremental search is searched for as typed text;
// the keys after it are keys again.
std::string paste(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }

TEST_F(Search, IncrementalSearchTakesAPasteAsSearchText) {
    start({"a.txt"});
    keys("\x18s");  // ^XS
    ASSERT_TRUE(pty_wait_for_text(s, "ISearch: <META>:")) << pty_screen(s);
    keys(paste("brown b"));
    EXPECT_NE(pty_row(s, 23).find("<META>: brown b"), std::string::npos) << pty_screen(s);
    expect_cursor(1, 7);
    keys("\x1b");  // accepted; what is typed next is text again
    EXPECT_EQ(pty_row(s, 23), "");
    keys("X");
    EXPECT_EQ(pty_row(s, 1), "brown bXread") << pty_screen(s);
    // The paste became the search string.
    keys("\x13");
    ASSERT_TRUE(pty_wait_for_text(s, "Search [brown b]<META>:")) << pty_screen(s);
}

TEST_F(Search, KeysAfterAPasteInIncrementalSearchWorkAsKeys) {
    struct Case {
        const char* name;
        std::string before;  // keys that start the search
        std::string pasted;
        std::string after;   // keys after the paste
        int row, column;     // where the cursor ends
        const char* last_row;
    };
    const Case cases[] = {
        // The abort key goes back to where the search began.
        {"abort", "\x18s", "brown", "\x07", 0, 0, "[search failed]"},
        // The delete key takes the whole paste back.
        {"delete", "\x18sq", "uick", "\x7f", 0, 5, "ISearch: <META>: q"},
        // A command key ends the search and runs: ^E to the end of the line.
        {"command", "\x18s", "brown", "\x05", 0, 19, ""},
        // Reverse, from the end of the buffer.
        {"reverse", "\x1b>\x18r", "brown", "\x1b", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pty_stop(s);
        s = PtySession{};
        start({"a.txt"});
        keys(c.before);
        ASSERT_TRUE(pty_wait_for_text(s, "ISearch: <META>:")) << pty_screen(s);
        keys(paste(c.pasted));
        keys(c.after);
        expect_cursor(c.row, c.column);
        EXPECT_EQ(pty_row(s, 23), c.last_row) << pty_screen(s);
    }
}

TEST_F(Search, APasteWithALineEndInIncrementalSearchSpansLines) {
    start({"a.txt"});
    keys("\x18s");
    ASSERT_TRUE(pty_wait_for_text(s, "ISearch: <META>:")) << pty_screen(s);
    keys(paste("fox\r\nbro"));
    EXPECT_NE(pty_row(s, 23).find("<META>: fox<NL>bro"), std::string::npos) << pty_screen(s);
    expect_cursor(1, 3);
    // After a ^X the paste is still text, not a prefixed key.
    keys("\x18" + paste("wn"));
    expect_cursor(1, 5);
    EXPECT_NE(pty_row(s, 23).find("<META>: fox<NL>brown"), std::string::npos) << pty_screen(s);
}

}  // namespace
