// The display update: rendering rules, reframing, sideways scrolling, mode lines,
// highlighting, minimal output and terminal resizes.
#include <string>

#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "display/display_test_helpers.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Checks what the display update leaves on an in-memory terminal. A test changes the window,
// buffer or display_state directly, raises the flag that announces the change, calls
// update_display(true), and reads cells, cursor position or bytes_written from memory_terminal.
// resize_terminal instead goes through the resize callback, which repaints by itself. On the usual
// 24 by 80 terminal, rows 0 to 21 hold text, row 22 the mode line and row 23 the message line.
Window* cw() { return window_state.current_window; }

void move_dot(int line, int offset = 0) {
    cw()->dot_line = line_from_top(line);
    cw()->dot_offset = offset;
    cw()->flags |= WIN_MOVED;
}

bool cell_reverse(int row, int column) { return memory_terminal.cells[row][column].reverse; }

// Simulates the terminal taking a new size, as the POSIX driver reports it.
void resize_terminal(int rows, int columns) {
    memory_terminal.rows = rows;
    memory_terminal.columns = columns;
    // Empties the terminal before the callback runs, so whatever a test finds afterwards was
    // painted again by the callback.
    memory_terminal.cells.assign(rows, std::vector<MemoryCell>(columns));
    TerminalDriver& t = terminal();
    // The last row is kept for the message line: 24 terminal rows leave 23 for windows and their
    // mode lines.
    t.rows = rows - 1;
    t.columns = columns;
    // The maxima only grow; shrinking the terminal leaves them at the largest size seen.
    if (t.max_rows < rows) t.max_rows = rows;
    if (t.max_columns < columns) t.max_columns = columns;
    ASSERT_NE(terminal_state.on_resize, nullptr);
    terminal_state.on_resize();
}

// Windows must follow each other without gap or overlap, each taking its text rows plus one mode
// line, and end just above the message line. An empty list leaves row at 0 and fails the last
// check.
void expect_tiled() {
    int row = 0;
    for (Window* w = window_list(); w; w = w->next) {
        EXPECT_EQ(w->top_row, row);
        EXPECT_GE(w->text_rows, 0);
        row = w->top_row + w->text_rows + 1;
    }
    EXPECT_EQ(row, terminal().rows);
}

class DisplayTest : public EditorFixture {
protected:
    // Paints the new text at once, so that a later difference in bytes_written counts only what
    // the test changes after this.
    void text(std::string_view t) {
        set_current_text(t);
        update_display(true);
    }
};

TEST_F(DisplayTest, ModeLineOfTheDesign) {
    Buffer* bp = text_state.current_buffer;
    bp->name = "main.c";
    bp->file_name = "main.c";
    bp->modes = MD_CMODE;
    // BF_CHANGED is what puts the "*" in the second column. Setting it directly does not redraw
    // the mode line, hence flag_mode_lines.
    bp->flags |= BF_CHANGED;
    flag_mode_lines();
    update_display(true);
    std::string head = "=*== OzminWrite 4.00 (CMODE) == main.c == File: main.c ";
    // Behind the last field the current window's mode line is filled with "=" up to column 80.
    std::string want = head + std::string(80 - head.size(), '=');
    EXPECT_EQ(screen_row(22), want);
    for (int c = 0; c < 80; ++c) ASSERT_TRUE(cell_reverse(22, c)) << c;
    EXPECT_EQ(memory_terminal.cells[22][5].foreground, 7);
}

TEST_F(DisplayTest, ModeLineFlagsFillsAndFields) {
    set_current_text("a\nb\nabc\n");
    Buffer* bp = text_state.current_buffer;
    bp->name = "b";
    bp->file_name.clear();
    bp->modes = MD_WRAP | MD_VIEW | MD_ABBREV;
    bp->flags |= BF_TRUNCATED | BF_NARROWED;
    display_state.posflag = true;
    display_state.dispundo = true;
    // Third line, offset 2: the position field counts lines from 1 and columns from 0, giving L:3
    // C:2.
    move_dot(2, 2);
    cw()->first_column = 0;
    flag_mode_lines();
    update_display(true);
    // The two buffer flags show as "#" and "<>", and the "=" between them stands where "*" would
    // mark a changed buffer. With an empty file name the "File:" field is left out.
    std::string head = "#=<> OzminWrite 4.00 {" + std::to_string(bp->undo_count) +
                       "} L:3 C:2 (WRAP VIEW ABBREV) == b ==";
    EXPECT_EQ(screen_row(22), head + std::string(80 - head.size(), '='));

    cmd_split_current_window(FALSE, 1);
    update_display(true);
    Window* other = window_list()->next;
    std::string lower = screen_row(other->top_row + other->text_rows);
    EXPECT_EQ(lower.substr(0, 22), "# <> OzminWrite 4.00 (");  // no fields of the current window
    // Without reverse video, blanks would not set a mode line apart from text, so the other
    // window's fill changes from blanks to "-".
    terminal_state.reverse_available = false;
    flag_mode_lines();
    update_display(true);
    EXPECT_EQ(screen_row(other->top_row + other->text_rows).substr(0, 4), "#-<>");

    bp->file_name = std::string(100, 'f');
    flag_mode_lines();
    update_display(true);
    // text_rows serves as the row number only because the current window is the top one and starts
    // at row 0. The long file name overruns 80 columns, so the last cell becomes "$".
    EXPECT_EQ(screen_row(cw()->text_rows).back(), '$');
    EXPECT_EQ(screen_row(cw()->text_rows).size(), 80u);
}

TEST_F(DisplayTest, SmoothScrollingAndCentring) {
    start({}, 12, 80);  // one window of 10 text rows
    text(numbered_lines(100));
    move_dot(10);  // one line below the window
    update_display(true);
    EXPECT_EQ(screen_row(0), "line 6");  // centred: row 10 / 2
    EXPECT_EQ(memory_terminal.cursor_row, 5);

    display_state.sscroll = true;
    cw()->top_line = line_from_top(0);
    cw()->flags |= WIN_REDRAW;
    update_display(true);
    move_dot(10);
    update_display(true);
    EXPECT_EQ(screen_row(0), "line 2");
    EXPECT_EQ(memory_terminal.cursor_row, 9);
    move_dot(0);  // above the window: the first row
    update_display(true);
    EXPECT_EQ(screen_row(0), "line 1");
    EXPECT_EQ(memory_terminal.cursor_row, 0);

    // The empty end of the buffer lies below the window, not above it: the
    // last row, with the lines before it still shown.
    cw()->dot_line = text_state.current_buffer->header_line;
    cw()->dot_offset = 0;
    cw()->flags |= WIN_MOVED;
    update_display(true);
    EXPECT_EQ(screen_row(0), "line 92");
    EXPECT_EQ(screen_row(8), "line 100");
    EXPECT_EQ(memory_terminal.cursor_row, 9);
}

TEST_F(DisplayTest, RedrawDisplayPlacesTheDotRow) {
    start({}, 12, 80);
    text(numbered_lines(100));
    move_dot(49);
    struct Case { int f, n, row; };
    // A positive argument counts rows from the top starting at 1, so 3 means row 2; a negative one
    // counts from the bottom, so -1 means row 9. Values beyond the window stop at its edge: 100
    // gives 9 and -100 gives 0. Without an argument n is ignored and the dot goes to the middle.
    const Case cases[] = {{TRUE, 1, 0}, {TRUE, -1, 9}, {TRUE, 100, 9}, {TRUE, 3, 2},
                          {TRUE, -100, 0}, {FALSE, 1, 5}};
    for (const Case& c : cases) {
        ASSERT_EQ(cmd_redraw_display(c.f, c.n), TRUE);
        update_display(true);
        EXPECT_EQ(memory_terminal.cursor_row, c.row) << c.n;
        EXPECT_EQ(screen_row(c.row), "line 50") << c.n;
        // The requested row holds for one update only; otherwise later updates would keep forcing
        // the dot back to it.
        EXPECT_EQ(cw()->reframe_row, 0);
    }
    // The same arguments give row 0 with cmd_redraw_display, but here the dot ends on row 5.
    cmd_clear_and_redraw(TRUE, 1);
    update_display(true);
    EXPECT_EQ(memory_terminal.cursor_row, 5);
}

TEST_F(DisplayTest, ExtendedDotRowWithoutWindowScrolling) {
    // With hscroll off only the dot's row is shifted. The window's first_column stays 0 and the
    // other rows keep their normal view.
    display_state.hscroll = false;
    std::string longline;
    for (int i = 0; i < 100; ++i) longline += static_cast<char>('a' + i % 26);
    text("short\n" + longline + "\n" + longline + "\n");
    move_dot(1, 90);
    update_display(true);
    std::string row = screen_row(1);
    // Column 0 holds the "$" and column 1 shows text column 74, a shift of 73. The dot at 90
    // therefore appears in column 90 - 73 = 17.
    EXPECT_EQ(row, "$" + longline.substr(74));
    EXPECT_EQ(screen_row(2), longline.substr(0, 79) + "$");
    EXPECT_EQ(memory_terminal.cursor_row, 1);
    EXPECT_EQ(memory_terminal.cursor_column, 90 - 73);
    EXPECT_EQ(cw()->first_column, 0);

    move_dot(2, 3);  // the extended row goes back to normal
    update_display(true);
    EXPECT_EQ(screen_row(1), longline.substr(0, 79) + "$");
    EXPECT_EQ(memory_terminal.cursor_column, 3);

    // Column 79 is the last one on the screen and is needed for the "$" of a longer line, so the
    // row is already shifted for a dot there.
    move_dot(1, 79);
    update_display(true);
    EXPECT_EQ(screen_row(1)[0], '$');
    EXPECT_EQ(memory_terminal.cursor_column, 79 - 73);
}

TEST_F(DisplayTest, WholeWindowScrollsSideways) {
    std::string longline(100, 'x');
    // A distinct second character shows that exactly one column has left the window.
    longline[1] = 'B';
    text(longline + "\nsecond line\n");
    // A dot in the last column already scrolls. The whole window moves by one, so the second line
    // loses its "s" too and the mode line reports [<1].
    move_dot(0, 79);
    update_display(true);
    EXPECT_EQ(cw()->first_column, 1);
    EXPECT_EQ(memory_terminal.cursor_column, 78);
    EXPECT_EQ(screen_row(0).substr(0, 2), "Bx");
    EXPECT_EQ(screen_row(1), "econd line");
    EXPECT_NE(screen_row(22).find(" OzminWrite 4.00 [<1]("), std::string::npos);

    // Scrolling now goes in steps of 10. From first column 1 the dot at 95 needs two steps: 11
    // would leave it at column 84, 21 puts it at 74.
    display_state.hjump = 10;
    move_dot(0, 95);
    update_display(true);
    EXPECT_EQ(cw()->first_column, 21);
    EXPECT_EQ(memory_terminal.cursor_column, 74);
    // Steps back from 21 to 11 and 1, and the last one stops at 0 instead of going negative.
    move_dot(1, 0);  // back left in steps of hjump
    update_display(true);
    EXPECT_EQ(cw()->first_column, 0);
    EXPECT_EQ(screen_row(1), "second line");
    EXPECT_EQ(screen_row(22).find("[<"), std::string::npos);
}

TEST_F(DisplayTest, RenderingRules) {
    struct Case { int hardtab; bool disphigh; std::string line, shown; };
    // With tab stops every 8 columns, "abc" ends at column 3, the tab fills 3 to 7 and X lands in
    // column 8; hardtab 0 shows the tab as ^I. With disphigh on, a high byte is drawn as "^!"
    // followed by the byte less 0x80: 0xC1 gives "^!A", and 0x89 gives "^!^I", which is not
    // expanded as a tab.
    const Case cases[] = {
        {8, false, "abc\tX", "abc     X"},
        {0, false, "abc\tX", "abc^IX"},
        {4, false, "\tX\t", "    X"},
        {8, true, "\xC1", "^!A"},
        {8, true, "\x81", "^!^A"},
        {8, true, "\x89", "^!^I"},
        {8, false, "a\x01" "b\x7F", "a^Ab^?"},
    };
    for (const Case& c : cases) {
        text_state.hardtab = c.hardtab;
        display_state.disphigh = c.disphigh;
        text(c.line + "\n");
        EXPECT_EQ(screen_row(0), c.shown) << c.line;
    }
    text_state.hardtab = 8;
    display_state.disphigh = false;
    // The first line has 81 columns, so "$" replaces its 80th. The other two, 80 and 79 wide, are
    // shown whole.
    text(std::string(79, 'a') + "bc\n" + std::string(80, 'z') + "\n" + std::string(79, 'y') + "\n");
    EXPECT_EQ(screen_row(0), std::string(79, 'a') + "$");
    EXPECT_EQ(screen_row(1), std::string(80, 'z'));  // exactly fits: no "$"
    EXPECT_EQ(screen_row(2), std::string(79, 'y'));
}

// The display draws and the column helpers count by one set of rules: for every
// byte, the cursor after it stands on the cell right after what was drawn for it.
TEST_F(DisplayTest, CursorFollowsTheCellsDrawnForEveryByte) {
    struct Setting { int hardtab; bool disphigh; };
    const Setting settings[] = {{8, false}, {8, true}, {0, false}, {0, true}, {3, true}};
    for (const Setting& s : settings) {
        text_state.hardtab = s.hardtab;
        display_state.disphigh = s.disphigh;
        for (int b = 0; b < 256; ++b) {
            if (b == '\n') continue;  // a line break is no byte of a line
            // The byte under test sits at offset 2 and Z at offset 3, so a dot at 3 should stand
            // on the Z. Byte 1 is drawn as "ab^AZ", which puts both at column 4.
            text(std::string("ab") + static_cast<char>(b) + "Z\n");
            move_dot(0, 3);
            update_display(true);
            std::string row = screen_row(0);
            ASSERT_EQ(row.back(), 'Z') << b;
            EXPECT_EQ(memory_terminal.cursor_column, static_cast<int>(row.size()) - 1)
                << "byte " << b << " hardtab " << s.hardtab << " disphigh " << s.disphigh;
            // The column helper is called directly as well, so all three agree: the cells drawn,
            // the cursor and the computed column.
            EXPECT_EQ(display_column(line_from_top(0), 3), memory_terminal.cursor_column) << b;
        }
    }
    text_state.hardtab = 8;
    display_state.disphigh = false;
}

TEST_F(DisplayTest, MinimalOutputAndEraseToEndOfLine) {
    std::string wide(50, 'w');
    text("abcdef\n" + wide + "\nkeep\n");
    // Marks the buffer changed and paints the "*" in advance, so the edits below cost no mode line
    // output.
    text_state.current_buffer->flags |= BF_CHANGED;
    flag_mode_lines();
    update_display(true);
    long before = memory_terminal.bytes_written;
    replace_current_line("abc");  // three trailing characters go: blanks are written
    update_display(true);
    EXPECT_EQ(screen_row(0), "abc");
    EXPECT_EQ(memory_terminal.bytes_written - before, 3);

    // replace_current_line works on the dot's line. Moving there and updating first keeps that
    // work out of the count.
    move_dot(1);
    update_display(true);
    before = memory_terminal.bytes_written;
    replace_current_line("w");  // 49 go: one erase, no blanks written
    update_display(true);
    EXPECT_EQ(screen_row(1), "w");
    // An erase to the end of the line does not add to bytes_written, so 0 shows that no blanks
    // were sent.
    EXPECT_EQ(memory_terminal.bytes_written - before, 0);
    EXPECT_EQ(screen_row(2), "keep");

    before = memory_terminal.bytes_written;
    update_display(true);  // nothing changed: nothing written
    EXPECT_EQ(memory_terminal.bytes_written, before);
}

TEST_F(DisplayTest, HighlightedBlanksAreWrittenNotErased) {
    // A narrower screen than the terminal: a mode line that loses its "=" fill
    // must not paint reverse video past the columns in use.
    ASSERT_EQ(cmd_change_screen_width(TRUE, 40), TRUE);
    text(numbered_lines(30));
    cmd_split_current_window(FALSE, 1);
    update_display(true);
    // Taken before cmd_next_window, after which cw() is another window.
    int upper_mode_row = cw()->text_rows;
    ASSERT_EQ(screen_row(upper_mode_row).substr(0, 4), "====");
    // The upper window stops being current and its "=" fill turns into highlighted blanks. These
    // have to be written as cells of the 40 columns in use; columns 40 to 79 must stay unlit.
    cmd_next_window(FALSE, 1);
    update_display(true);
    EXPECT_EQ(screen_row(upper_mode_row).substr(0, 4), "    ");
    EXPECT_TRUE(cell_reverse(upper_mode_row, 39));
    for (int c = 40; c < 80; ++c) ASSERT_FALSE(cell_reverse(upper_mode_row, c)) << c;
}

TEST_F(DisplayTest, RemovedHighlightKeepsTheTextAfterIt) {
    // Only the highlight changes; the blanks inside it are followed by text.
    text("x        tail\nnext\n");
    // Both marks lie on one line, with the end offset excluded, so columns 0 to 5 are lit.
    cw()->mark_line[10] = cw()->mark_line[11] = line_from_top(0);
    cw()->mark_offset[10] = 0;
    cw()->mark_offset[11] = 6;
    cw()->flags |= WIN_MOVED;
    update_display(true);
    ASSERT_TRUE(cell_reverse(0, 5));
    // A null mark ends the highlight, and no flag is raised for it. Only reverse video changes, on
    // blanks in front of "tail", so treating them as a blank end of row and erasing would take the
    // text away.
    cw()->mark_line[11] = nullptr;
    update_display(true);
    EXPECT_FALSE(cell_reverse(0, 5));
    EXPECT_EQ(screen_row(0), "x        tail");
}

TEST_F(DisplayTest, TypingAtTheEndOfALineWritesOneCell) {
    text("hello world\nsecond\nthird\n");
    type_keys("^E\n\"X\"");  // the first change also puts "*" on the mode line
    long before = memory_terminal.bytes_written;
    // type_keys brings the terminal up to date itself, so no update_display is needed. The buffer
    // already counts as changed, which leaves just the new character to write.
    type_keys("\"Y\"");
    EXPECT_EQ(screen_row(0), "hello worldXY");
    EXPECT_LE(memory_terminal.bytes_written - before, 2);
    // Moving within the window writes no text cells.
    before = memory_terminal.bytes_written;
    type_keys("^N");
    type_keys("^P");
    type_keys("^N ^E");
    EXPECT_EQ(memory_terminal.bytes_written, before);
    EXPECT_EQ(memory_terminal.cursor_row, 1);
    EXPECT_EQ(memory_terminal.cursor_column, 6);
    type_keys("\"Z\"");
    EXPECT_EQ(screen_row(1), "secondZ");
    EXPECT_LE(memory_terminal.bytes_written - before, 2);
}

TEST_F(DisplayTest, TypingOneCharacterRewritesOnlyItsCell) {
    text("hello world\nsecond\n");
    move_dot(0, 5);
    update_display(true);
    long before = memory_terminal.bytes_written;
    // The first five cells stay the same. "X world" is rewritten from column 5, which is 7 cells,
    // plus one for the "*".
    type_keys("\"X\"");
    EXPECT_EQ(screen_row(0), "helloX world");
    // The changed middle of the row; the mode line gains "*".
    EXPECT_LE(memory_terminal.bytes_written - before, 7 + 1);
    EXPECT_EQ(memory_terminal.cursor_row, 0);
    EXPECT_EQ(memory_terminal.cursor_column, 6);
}

TEST_F(DisplayTest, ModeLinesOff) {
    text(numbered_lines(40));
    display_state.modeflag = false;
    flag_all_windows();
    update_display(true);
    EXPECT_EQ(screen_row(22), "line 23");
    move_dot(22);
    update_display(true);
    EXPECT_EQ(memory_terminal.cursor_row, 22);
    EXPECT_EQ(screen_row(0), "line 1");  // still visible: no reframe
}

TEST_F(DisplayTest, HighlightBetweenMarksTenAndEleven) {
    text("line one\nline two\nline three\nline four\nline five\nline six\n");
    cw()->mark_line[10] = line_from_top(2);
    cw()->mark_offset[10] = 2;
    cw()->mark_line[11] = line_from_top(4);
    cw()->mark_offset[11] = 4;
    cw()->flags |= WIN_MOVED;
    update_display(true);
    auto lit = [](int row) {
        std::string s;
        for (int c = 0; c < 12; ++c) s += cell_reverse(row, c) ? '#' : '.';
        return s;
    };
    EXPECT_EQ(lit(1), "............");
    // The highlight runs from offset 2 to the end of the text: "line three" has 10 characters, so
    // 8 cells are lit and the blanks behind it are not.
    EXPECT_EQ(lit(2), "..########..");
    EXPECT_EQ(lit(3), "#########...");
    // The mark at offset 4 is excluded, so columns 0 to 3 are lit.
    EXPECT_EQ(lit(4), "####........");
    EXPECT_EQ(lit(5), "............");

    std::swap(cw()->mark_line[10], cw()->mark_line[11]);  // order does not matter
    std::swap(cw()->mark_offset[10], cw()->mark_offset[11]);
    update_display(true);
    EXPECT_EQ(lit(2), "..########..");
    EXPECT_EQ(lit(4), "####........");

    // Marks 10 and 11 stay set, but they count only while hilight is 10; with 20 the old highlight
    // has to disappear.
    display_state.hilight = 20;
    update_display(true);
    update_display(true);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(lit(r), "............") << r;

    // A mark whose line is not in the buffer highlights nothing.
    display_state.hilight = 10;
    Buffer* other = find_buffer("elsewhere", true, 0);
    EXPECT_EQ(append_line(other, "x"), TRUE);
    // Mark 10 still points into the shown buffer, so one end alone must not light the rest of the
    // text.
    cw()->mark_line[11] = other->header_line->next;
    update_display(true);
    update_display(true);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(lit(r), "............") << r;
}

TEST_F(DisplayTest, WindowColours) {
    text("green\n");
    cw()->foreground = 2;
    cw()->background = 4;
    cw()->flags |= WIN_COLOUR;
    update_display(true);
    EXPECT_EQ(memory_terminal.cells[0][0].foreground, 2);
    EXPECT_EQ(memory_terminal.cells[0][0].background, 4);
    // Column 70 lies far behind the text: the window's background covers the blank part of the row
    // too.
    EXPECT_EQ(memory_terminal.cells[0][70].background, 4);
    EXPECT_EQ(memory_terminal.cells[22][0].foreground, 7);
}

TEST_F(DisplayTest, ClearAndRedrawRepaintsEverything) {
    text("text\n");
    // Changes the terminal behind the display's back. An ordinary update compares with what it
    // last wrote and would leave these cells alone, so only a full repaint removes them.
    memory_terminal.cells[0][0].ch = '?';
    memory_terminal.cells[5][5].ch = '?';
    cmd_clear_and_redraw(FALSE, 1);
    update_display(true);
    EXPECT_EQ(screen_row(0), "text");
    EXPECT_EQ(screen_row(5), "");
    EXPECT_FALSE(display_state.screen_garbled);
}

TEST_F(DisplayTest, ResizeSmallerAndLarger) {
    text(numbered_lines(60));
    cmd_split_current_window(FALSE, 1);  // 10 over 11 on 24 rows
    cmd_split_current_window(FALSE, 1);
    ASSERT_EQ(window_count(), 3);
    // Leaves 11 rows, of which three are mode lines and 8 hold text. The windows get 1, 2 and 5 of
    // them, and 1 + 2 + 5 + 3 = 11.
    resize_terminal(12, 60);
    expect_tiled();
    // 4, 5 and 11 text rows shrink in proportion to 1, 2 and 5: no window is lost.
    ASSERT_EQ(window_count(), 3);
    EXPECT_EQ(terminal().margin, 6);
    EXPECT_EQ(terminal().scroll_size, 48);
    Window* last = window_list()->next->next;
    EXPECT_EQ(window_list()->text_rows, 1);
    EXPECT_EQ(window_list()->next->text_rows, 2);
    EXPECT_EQ(last->top_row + last->text_rows, 10);
    EXPECT_EQ(screen_row(10).substr(0, 4), "    ");  // a mode line (not current)
    EXPECT_TRUE(cell_reverse(10, 59));
    EXPECT_EQ(current_screen()->rows, 11);
    EXPECT_EQ(current_screen()->columns, 60);
    EXPECT_FALSE(display_state.screen_garbled);  // the callback repainted

    // Now 39 rows less three mode lines leave 36 for text. The upper windows get 4 and 9, the last
    // one the remaining 23.
    resize_terminal(40, 100);
    expect_tiled();
    ASSERT_EQ(window_count(), 3);
    last = window_list()->next->next;
    EXPECT_EQ(last->top_row + last->text_rows, 38);
    EXPECT_EQ(window_list()->text_rows, 4);  // the growth is shared too
    EXPECT_EQ(window_list()->next->text_rows, 9);
    EXPECT_TRUE(cell_reverse(38, 99));
    write_message("%s", std::string(150, 'm'));
    // On 100 columns a message is cut at 99 characters, so the last column of the message line
    // stays free.
    EXPECT_EQ(message_line(), std::string(99, 'm'));
}

TEST_F(DisplayTest, ResizeTooSmallForEveryWindowDropsTheLowerOnes) {
    text(numbered_lines(60));
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);
    ASSERT_EQ(window_count(), 3);
    // A window needs at least one text row and its mode line, so four rows hold two windows at
    // most.
    resize_terminal(5, 60);  // four rows above the message line: two windows fit
    expect_tiled();
    EXPECT_EQ(window_count(), 2);
    // A dropped window does not come back when the terminal grows.
    resize_terminal(24, 80);
    expect_tiled();
    EXPECT_EQ(window_count(), 2);
}

TEST_F(DisplayTest, ResizeKeepsTheMessageLine) {
    text("abc\n");
    write_message("[Wrote 1 line]");
    update_display(true);
    // The emptied terminal no longer holds the message, so the callback has to write it again from
    // what the editor remembers.
    resize_terminal(20, 70);
    EXPECT_EQ(message_line(), "[Wrote 1 line]");
    EXPECT_TRUE(message_state.message_present);
    EXPECT_EQ(memory_terminal.cursor_row, 0);  // the cursor stays on the dot

    write_message("Find file: ");  // a prompt with part of its reply
    message_put_char('a');
    message_put_char('b');
    // No update has run since the prompt, so the cursor is still in the message line. It must
    // return there: row 15 is the last of 16, and column 13 follows the 11 characters of the
    // prompt and the two typed.
    resize_terminal(16, 60);
    EXPECT_EQ(message_line(), "Find file: ab");
    EXPECT_EQ(memory_terminal.cursor_row, 15);
    EXPECT_EQ(memory_terminal.cursor_column, 13);
    message_put_char('c');
    EXPECT_EQ(message_line(), "Find file: abc");

    // An erased message must not reappear after a resize, and the cursor goes back to the text.
    erase_message();
    resize_terminal(24, 80);
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(memory_terminal.cursor_row, 0);
}

TEST_F(DisplayTest, ResizeToVeryFewRows) {
    text(numbered_lines(60));
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);
    for (int rows : {5, 3, 2, 1}) {
        resize_terminal(rows, 40);
        ASSERT_GE(window_count(), 1);
        for (Window* w = window_list(); w; w = w->next) EXPECT_GE(w->text_rows, 0);
        EXPECT_EQ(window_list()->top_row, 0);
        EXPECT_NE(window_state.current_window, nullptr);
        // Three terminal rows leave two, just enough for one text row and a mode line. With fewer,
        // the windows cannot tile the screen, and only the weaker rules above are checked.
        if (rows >= 3) expect_tiled();
    }
    // Growing back from a single row must give a usable window again, showing text and large
    // enough to split.
    resize_terminal(24, 80);
    expect_tiled();
    EXPECT_EQ(screen_row(0).substr(0, 4), "line");
    EXPECT_EQ(cmd_split_current_window(FALSE, 1), TRUE);
}

}  // namespace
