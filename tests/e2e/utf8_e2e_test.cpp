// The real editor in UTF-8 mode in a pseudo-terminal read through libvterm: text of
// several scripts and invalid bytes in the right cells, the cursor on the right cell
// at every step, edits that keep the file valid and save it byte for byte, and a
// bracketed paste that arrives as text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/editor_fixture.h"
#include "e2e/pty_session.h"

namespace {

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Utf8Editor : public PtyEditorFixture {
protected:
    void start(std::vector<std::pair<std::string, std::string>> files, std::vector<std::string> args,
               std::string locale = "C.UTF-8") {
        PtyOptions o;
        o.files = std::move(files);
        o.args = std::move(args);
        o.environment = {{"LC_ALL", locale}};
        PtyEditorFixture::start(o);
    }
    int cursor_column() {
        int row, column;
        pty_cursor(s, row, column);
        return column;
    }
    std::string file(const std::string& name) { return contents(s.directory + "/" + name); }
};

// α β γ, a blank, 中 文 (wide), a blank, e and a combining acute, a blank, 😀, a
// blank, an invalid byte, " end".
const std::string mixed_line = "\xCE\xB1\xCE\xB2\xCE\xB3 \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81 \xF0\x9F\x98\x80 \xE9 end";

TEST_F(Utf8Editor, MixedTextShowsInTheRightCells) {
    start({{"mixed.txt", mixed_line + "\n"}}, {"mixed.txt"});
    struct Cell {
        int column;
        std::string text;
        int width;
    } cells[] = {
        {0, "\xCE\xB1", 1}, {1, "\xCE\xB2", 1}, {2, "\xCE\xB3", 1}, {3, " ", 1},
        {4, "\xE4\xB8\xAD", 2}, {6, "\xE6\x96\x87", 2}, {8, " ", 1},
        {9, "e\xCC\x81", 1}, {10, " ", 1}, {11, "\xF0\x9F\x98\x80", 2}, {13, " ", 1},
        {14, "\xEF\xBF\xBD", 1}, {15, " ", 1}, {16, "e", 1}, {18, "d", 1},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(pty_cell_text(s, 0, c.column), c.text) << "column " << c.column << "\n" << pty_screen(s);
        EXPECT_EQ(pty_cell_width(s, 0, c.column), c.width) << "column " << c.column;
    }
    EXPECT_EQ(cursor_column(), 0);
}

TEST_F(Utf8Editor, CursorMovesOneCharacterAtATimeOntoItsCell) {
    start({{"mixed.txt", mixed_line + "\nabcdefghij\n"}}, {"mixed.txt"});
    // Forward: every character one step; the combining mark takes a step of its own
    // that does not move the cursor, since it takes no column.
    std::vector<int> forward = {1, 2, 3, 4, 6, 8, 9, 10, 10, 11, 13, 14, 15, 16, 17, 18, 19};
    for (size_t i = 0; i < forward.size(); ++i) {
        keys("\x06");  // ^F
        EXPECT_EQ(cursor_column(), forward[i]) << "step " << i << "\n" << pty_screen(s);
    }
    for (size_t i = forward.size(); i-- > 1;) {
        keys("\x02");  // ^B
        EXPECT_EQ(cursor_column(), forward[i - 1]) << "back to step " << i - 1;
    }
    keys("\x02");
    EXPECT_EQ(cursor_column(), 0);
    // The goal column of line moves is a column: down from 文 lands on the letter below.
    keys("\x06\x06\x06\x06\x06");  // before 文, column 6
    keys("\x0e");                    // ^N
    int row, column;
    pty_cursor(s, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 6);
}

TEST_F(Utf8Editor, EditsAmongWideCharactersSaveTheSameBytesPlusTheEdits) {
    // Line 2 is not UTF-8 at all and must come back untouched.
    std::string rest = "ab\xE9\xFF\xC3(\x80\x80\n\xF0\x9F\x98\x80\n";
    start({{"wide.txt", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\n" + rest}}, {"wide.txt"});
    keys("\x06");                 // after 中
    keys("x");                    // 中x文字
    keys("\x04");                 // ^D takes 文 whole
    keys("\x05\x7f");             // DEL at the end takes 字 whole
    keys("\xC3\xA9");             // typed é: one character
    keys("\x01\x14");             // ^A ^T at the start of the line does nothing
    keys("\x06\x06\x14");         // between x and é, ^T swaps them: 中éx
    EXPECT_EQ(pty_row(s, 0), "\xE4\xB8\xAD\xC3\xA9x") << pty_screen(s);
    EXPECT_EQ(cursor_column(), 3);
    keys("\x18\x13");  // ^X^S
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote")) << pty_screen(s);
    EXPECT_EQ(file("wide.txt"), "\xE4\xB8\xAD\xC3\xA9x\n" + rest);
}

TEST_F(Utf8Editor, BracketedPasteOfCodeArrivesAsText) {
    start({}, {"paste.c"});
    std::string code = "int main() {\r\n\tputs(\"\xC3\xA9\");\x18\x03\x1b\r\n}\r\n";
    keys("\x1b[200~" + code + "\x1b[201~");
    EXPECT_EQ(pty_row(s, 0), "int main() {") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 1).substr(0, 8), "        ");  // the tab
    EXPECT_NE(pty_row(s, 1).find("puts(\"\xC3\xA9\");^X^C^["), std::string::npos) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 2), "}");
    EXPECT_FALSE(pty_wait_exit(s, 300));  // the pasted ^X^C did not end the editor
    keys("\x18\x13");
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote")) << pty_screen(s);
    // The last line end of the paste made an empty last line, as typing RET does.
    EXPECT_EQ(file("paste.c"), "int main() {\n\tputs(\"\xC3\xA9\");\x18\x03\x1b\n}\n\n");
    // One undo step takes the whole paste back.
    keys("\x1f");
    EXPECT_EQ(pty_row(s, 0), "") << pty_screen(s);
}

// Code points the width table does not know (unassigned in its Unicode version)
// are drawn in no agreed width, often none: each shows one U+FFFD cell, as an
// invalid byte does, so the rest of the row stays where the editor counts it.
TEST_F(Utf8Editor, CodePointsTheTableDoesNotKnowShowOneSubstituteCell) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;  // the glyph in column 1
        int b_column;       // where the "b" after it is drawn
    } cases[] = {
        {"an emoji after the table's version", "\xF0\x9F\xAB\xA9", "\xEF\xBF\xBD", 2},  // U+1FAE9
        {"unassigned in the Greek block", "\xCD\xB8", "\xEF\xBF\xBD", 2},                  // U+0378
        {"a noncharacter", "\xEF\xBF\xBE", "\xEF\xBF\xBD", 2},                           // U+FFFE
        {"unassigned after the tags", "\xF3\xA0\x82\x80", "\xEF\xBF\xBD", 2},           // U+E0080
        {"a reserved ideograph", "\xF0\xBF\xBF\xBD", "\xEF\xBF\xBD", 2},                // U+3FFFD
    };
    std::string text;
    for (const Case& c : cases) text += "a" + c.bytes + "b\n";
    // U+1FAE8, an emoji of the table's version, is its own glyph in two columns
    // (libvterm draws it narrow: the driver places the cursor again after it).
    text += "a\xF0\x9F\xAB\xA8" "b\n";
    start({{"new.txt", text}}, {"new.txt"});
    int known = static_cast<int>(std::size(cases));
    EXPECT_EQ(pty_cell_text(s, known, 1), "\xF0\x9F\xAB\xA8") << pty_screen(s);
    EXPECT_EQ(pty_cell_text(s, known, 3), "b") << pty_screen(s);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(pty_cell_text(s, row, 1), c.shown) << c.what << "\n" << pty_screen(s);
        EXPECT_EQ(pty_cell_text(s, row, c.b_column), "b") << c.what << "\n" << pty_screen(s);
        keys("\x06\x06");  // ^F ^F: past the character, onto the "b"
        EXPECT_EQ(cursor_column(), c.b_column) << c.what;
        keys("\x01\x04\x0e");  // ^A ^D ^N: the row drawn again one column to the left
        EXPECT_EQ(pty_row(s, row), c.shown + "b") << c.what << "\n" << pty_screen(s);
    }
    keys("\x18\x13");  // ^X^S: the bytes are kept as they were
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote")) << pty_screen(s);
    std::string saved;
    for (const Case& c : cases) saved += c.bytes + "b\n";
    EXPECT_EQ(file("new.txt"), saved + "a\xF0\x9F\xAB\xA8" "b\n");
}

// A click lands on the character drawn in the cell clicked, counted in columns:
// the wide ones take two, a combining mark none.
TEST_F(Utf8Editor, AClickPlacesTheDotOnTheCharacterInThatCell) {
    start({{"wide.txt", "\xE4\xB8\xAD\xE6\x96\x87xe\xCC\x81z\n"}}, {"wide.txt"});  // 中文xéz
    struct Case {
        int column;  // clicked
        int dot;     // where the cursor goes
    } cases[] = {{0, 0}, {1, 0}, {3, 2}, {4, 4}, {5, 5}, {6, 6}};
    for (const Case& c : cases) {
        keys("\x1b[<0;" + std::to_string(c.column + 1) + ";1M\x1b[<0;" + std::to_string(c.column + 1) + ";1m");
        EXPECT_EQ(cursor_column(), c.dot) << "click at " << c.column << "\n" << pty_screen(s);
    }
    keys("\x1b[<0;5;1M\x1b[<0;5;1mY");
    EXPECT_EQ(pty_cell_text(s, 0, 4), "Y") << pty_screen(s);
    EXPECT_EQ(pty_cell_text(s, 0, 5), "x");
    EXPECT_EQ(pty_cell_text(s, 0, 6), "e\xCC\x81");
}

TEST_F(Utf8Editor, APasteWithoutItsEndMarkerEndsAfterAQuietTime) {
    start({}, {});
    pty_send(s, "\x1b[200~abc\x1b[20");
    ASSERT_TRUE(pty_wait_for_text(s, "abc", 4000)) << pty_screen(s);
    pty_wait_quiet(s);
    EXPECT_EQ(pty_row(s, 0), "abc^[[20") << pty_screen(s);  // nothing of it is lost
    keys("\x01z");  // keys again: ^A moves, z is typed
    EXPECT_EQ(pty_row(s, 0), "zabc^[[20");
}

TEST_F(Utf8Editor, ByteModeOptionShowsBytesAsLatin1) {
    start({{"mixed.txt", "\xC3\xA9\xE9\n"}}, {"--bytes", "mixed.txt"});
    EXPECT_EQ(pty_row(s, 0), "\xC3\x83\xC2\xA9\xC3\xA9") << pty_screen(s);  // Ã © é
    keys("\x06");
    EXPECT_EQ(cursor_column(), 1);
}

}  // namespace
