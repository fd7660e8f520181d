// The display in UTF-8 mode: one glyph per character in the cells its width gives,
// invalid bytes as substitutes, cuts and sideways views that never halve a glyph,
// and the cursor on the cell of the character at the dot.
#include <array>
#include <string>

#include "services/editing/columns.h"
#include "display/display.h"
#include "display/display_test_helpers.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

Window* cw() { return window_state.current_window; }

void move_dot(int line, int offset) {
    cw()->dot_line = line_from_top(line);
    cw()->dot_offset = offset;
    cw()->flags |= WIN_MOVED;
}

char32_t cell(int row, int column) { return memory_terminal.cells[row][column].ch; }

class Utf8Display : public EditorFixture {
protected:
    void SetUp() override { start({"--utf8"}, 24, 40); }
    void text(std::string_view t) {
        set_current_text(t);
        update_display(true);
    }
};

TEST_F(Utf8Display, CharactersTakeTheirCells) {
    struct Case {
        std::string line;
        std::string shown;                 // the row read back as UTF-8
        std::vector<char32_t> cells;       // the first cells of the row
    } cases[] = {
        {"\xCE\xB1\xCE\xB2\xCE\xB3!", "\xCE\xB1\xCE\xB2\xCE\xB3!", {U'α', U'β', U'γ', U'!'}},
        {"\xE4\xB8\xAD\xE6\x96\x87x", "\xE4\xB8\xAD\xE6\x96\x87x",
         {U'中', MEMORY_RIGHT_HALF, U'文', MEMORY_RIGHT_HALF, U'x'}},
        {"e\xCC\x81x", "e\xCC\x81x", {U'e', U'x'}},            // the accent is drawn over e
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", {U'😀', MEMORY_RIGHT_HALF, U'!'}},
        {"\xE9t\xC3", "\xEF\xBF\xBDt\xEF\xBF\xBD", {0xFFFD, U't', 0xFFFD}},  // invalid bytes
        {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", {0xFFFD, 0xFFFD}},          // one substitute each
        {"\xE4\xB8x", "\xEF\xBF\xBD\xEF\xBF\xBDx", {0xFFFD, 0xFFFD, U'x'}},  // a cut sequence
        {"a\tb", "a       b", {U'a', U' '}},
        {"\x01\xC3\xA9", "^A\xC3\xA9", {U'^', U'A', U'é'}},
    };
    for (const Case& c : cases) {
        text(c.line + "\n");
        EXPECT_EQ(screen_row(0), c.shown) << c.line;
        for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(cell(0, static_cast<int>(i)), c.cells[i]) << c.line << " cell " << i;
    }
    text("e\xCC\x81\xCC\xA3x\n");
    EXPECT_EQ(memory_terminal.cells[0][0].marks[0], U'\u0301');
    EXPECT_EQ(memory_terminal.cells[0][0].marks[1], U'\u0323');
}

// Marks kept beside the cells: a change of the marks alone reaches the terminal.
TEST_F(Utf8Display, ChangedMarksOverTheSameGlyphAreRedrawn) {
    struct Case {
        const char* line;
        std::array<char32_t, 3> marks;  // over the "e" afterwards
    } cases[] = {
        {"e\xCC\x81x\n", {U'\u0301', 0, 0}},
        {"e\xCC\xA3x\n", {U'\u0323', 0, 0}},
        {"ex\n", {0, 0, 0}},
        {"e\xCC\x81\xCC\xA3\xCC\x80\xCC\x82x\n", {U'\u0301', U'\u0323', U'\u0300'}},  // a fourth is not drawn
        {"e\xCC\x81\xCC\xA3x\n", {U'\u0301', U'\u0323', 0}},
        {"e\xCC\x81x\n", {U'\u0301', 0, 0}},
    };
    for (const Case& c : cases) {
        text(c.line);
        EXPECT_EQ(cell(0, 0), U'e') << c.line;
        EXPECT_EQ(memory_terminal.cells[0][0].marks, c.marks) << c.line;
        EXPECT_EQ(cell(0, 1), U'x') << c.line;
    }
}

TEST_F(Utf8Display, DisphighNamesInvalidBytes) {
    display_state.disphigh = true;
    text("\xE9\xC3\xA9\n");
    EXPECT_EQ(screen_row(0), "^!i\xC3\xA9");  // a valid sequence is not a high byte
    EXPECT_EQ(display_column(line_from_top(0), 1), 3);
    EXPECT_EQ(display_column(line_from_top(0), 3), 4);
}

TEST_F(Utf8Display, CursorStandsOnTheCellOfTheCharacterAtTheDot) {
    // a, 中, e + accent, 😀, an invalid byte, z
    std::string line = "a\xE4\xB8\xAD" "e\xCC\x81\xF0\x9F\x98\x80\xFFz";
    text(line + "\n");
    struct Case {
        int32_t offset;
        int column;
    } cases[] = {{0, 0}, {1, 1}, {4, 3}, {5, 4}, {7, 4}, {11, 6}, {12, 7}, {13, 8}};
    for (const Case& c : cases) {
        move_dot(0, c.offset);
        update_display(true);
        EXPECT_EQ(memory_terminal.cursor_column, c.column) << c.offset;
        EXPECT_EQ(current_column(), c.column) << c.offset;
    }
}

TEST_F(Utf8Display, CutRowsNeverHalveAGlyph) {
    const std::string han = "\xE4\xB8\xAD";
    text(std::string(38, 'x') + han + "\n" +          // exactly fits
         std::string(38, 'x') + han + "y\n" +         // fits, but more follows
         std::string(39, 'x') + han + "\n");          // the glyph itself does not fit
    EXPECT_EQ(screen_row(0), std::string(38, 'x') + han);
    EXPECT_EQ(screen_row(1), std::string(38, 'x') + " $");
    EXPECT_EQ(screen_row(2), std::string(39, 'x') + "$");
}

TEST_F(Utf8Display, WindowScrollsSidewaysOverWideCharacters) {
    std::string han;
    for (int i = 0; i < 30; ++i) han += "\xE4\xB8\xAD";  // 60 columns
    text(han + "\n");
    move_dot(0, 3 * 25);  // the 26th glyph, column 50
    update_display(true);
    int column = memory_terminal.cursor_column;
    EXPECT_EQ(column, 50 - cw()->first_column);
    EXPECT_LT(column, 39);
    // The cursor's cell holds the dot's glyph, whole.
    EXPECT_EQ(cell(0, column), U'中');
    EXPECT_EQ(cell(0, column + 1), MEMORY_RIGHT_HALF);
}

TEST_F(Utf8Display, ExtendedDotRowOverWideCharacters) {
    display_state.hscroll = false;
    std::string han;
    for (int i = 0; i < 30; ++i) han += "\xE4\xB8\xAD";
    text(han + "\n" + han + "\n");
    for (int glyph : {19, 20, 25, 29}) {
        move_dot(0, 3 * glyph);
        update_display(true);
        int column = memory_terminal.cursor_column;
        EXPECT_EQ(cell(0, 0), U'$') << glyph;
        EXPECT_NE(cell(0, 1), MEMORY_RIGHT_HALF) << glyph;  // no right half without its left
        EXPECT_EQ(cell(0, column), U'中') << glyph;
        EXPECT_EQ(cell(0, column + 1), MEMORY_RIGHT_HALF) << glyph;
        EXPECT_EQ(screen_row(1), han.substr(0, 3 * 19) + " $");  // the other row is cut
    }
}

TEST_F(Utf8Display, OverwritingHalfOfAWideGlyphLeavesNoHalf) {
    text("\xE4\xB8\xAD\xE6\x96\x87\n");
    text("a\xE6\x96\x87\xE4\xB8\xAD\n");  // every glyph moves by one column
    EXPECT_EQ(screen_row(0), "a\xE6\x96\x87\xE4\xB8\xAD");
    text("\xE4\xB8\xAD\n");
    EXPECT_EQ(screen_row(0), "\xE4\xB8\xAD");
}

}  // namespace
