// Window commands: split arithmetic, selection, growing, scrolling and the
// screen-size commands.
#include <string>

#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "display/display_test_helpers.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/memory.h"

namespace {

std::string line_text(const Line* lp) { return std::string(lp->view()); }

// The pointers are a snapshot: a window deleted later stays in the vector, so a test must not read
// through such an entry.
std::vector<Window*> windows() {
    std::vector<Window*> out;
    for (Window* w = window_list(); w; w = w->next) out.push_back(w);
    return out;
}

// Every window covers its band and the bands tile rows 0 .. rows-1.
void expect_tiled() {
    int row = 0;
    for (Window* w : windows()) {
        EXPECT_EQ(w->top_row, row);
        EXPECT_GE(w->text_rows, 0);
        // The row below the text belongs to the mode line. With 9 over 10 text rows the sum runs
        // 0, 10, 21, and 21 is terminal().rows on a 22-row terminal.
        row = w->top_row + w->text_rows + 1;
    }
    EXPECT_EQ(row, terminal().rows);
    EXPECT_EQ(current_screen()->first_window, window_list());
}

class WindowTest : public EditorFixture {
protected:
    // A terminal whose single window has `text_rows` text rows.
    void start_with_window(int text_rows, int lines = 100) {
        // Two rows go to the mode line and the message line, so 20 text rows need a 22-row
        // terminal.
        start({}, text_rows + 2, 80);
        set_current_text(numbered_lines(lines));
        update_display(true);
    }
    Window* cw() { return window_state.current_window; }
};

TEST_F(WindowTest, SplitKeepsCurrentOnTopWhenDotInUpperHalf) {
    start_with_window(20);
    cw()->dot_line = line_from_top(4);  // d = 4
    ASSERT_EQ(cmd_split_current_window(FALSE, 1), TRUE);
    auto ws = windows();
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(ws[0], cw());
    EXPECT_EQ(ws[0]->text_rows, 9);
    EXPECT_EQ(ws[1]->text_rows, 10);
    EXPECT_EQ(ws[1]->top_row, 10);
    EXPECT_EQ(line_text(ws[0]->top_line), "line 1");
    EXPECT_EQ(line_text(ws[1]->top_line), "line 1");
    EXPECT_EQ(text_state.current_buffer->view_count, 2);
    expect_tiled();
}

TEST_F(WindowTest, SplitWithDotOnNewModeLineRowMovesTopsDown) {
    start_with_window(20);
    cw()->dot_line = line_from_top(9);  // d = 9 = upper
    ASSERT_EQ(cmd_split_current_window(FALSE, 1), TRUE);
    auto ws = windows();
    EXPECT_EQ(ws[0], cw());
    EXPECT_EQ(line_text(ws[0]->top_line), "line 2");
    EXPECT_EQ(line_text(ws[1]->top_line), "line 2");
    update_display(true);
    EXPECT_EQ(screen_row(8), "line 10");  // dot stays on the current window's last row
    EXPECT_EQ(display_state.cursor_row, 8);
}

TEST_F(WindowTest, SplitWithDotInLowerHalfMakesCurrentTheLowerWindow) {
    start_with_window(20);
    cw()->dot_line = line_from_top(15);
    ASSERT_EQ(cmd_split_current_window(FALSE, 1), TRUE);
    auto ws = windows();
    EXPECT_EQ(ws[1], cw());
    EXPECT_EQ(ws[0]->text_rows, 9);
    EXPECT_EQ(ws[1]->top_row, 10);
    EXPECT_EQ(ws[1]->text_rows, 10);
    EXPECT_EQ(line_text(cw()->top_line), "line 11");
    expect_tiled();
}

TEST_F(WindowTest, SplitArgumentChoosesThePlaceOfTheCurrentWindow) {
    start_with_window(20);
    // The dot is on the first line, where a split without an argument would keep the current
    // window on top; the 2 overrides that. The list head and the screen's first_window must then
    // both name the upper window.
    ASSERT_EQ(cmd_split_current_window(TRUE, 2), TRUE);
    auto ws = windows();
    EXPECT_EQ(ws[1], cw());
    EXPECT_EQ(ws[0]->top_line, ws[1]->top_line);
    EXPECT_EQ(window_list(), ws[0]);
    EXPECT_EQ(current_screen()->first_window, ws[0]);

    start_with_window(20);
    cw()->dot_line = line_from_top(15);
    ASSERT_EQ(cmd_split_current_window(TRUE, 1), TRUE);
    EXPECT_EQ(windows()[0], cw());
}

TEST_F(WindowTest, SplitRefusesSmallWindows) {
    start_with_window(2);
    // Two text rows less one for the new mode line leave a single row, too few for two windows.
    EXPECT_EQ(cmd_split_current_window(FALSE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "Cannot split a 2 line window");
    EXPECT_EQ(window_count(), 1);

    // With modeflag off a window may be left without text rows, so the same size can now be split.
    display_state.modeflag = false;
    EXPECT_EQ(cmd_split_current_window(FALSE, 1), TRUE);
    EXPECT_EQ(window_count(), 2);
}

TEST_F(WindowTest, SplitOutOfMemoryChangesNothing) {
    start_with_window(20);
    // Allocations fail from here until memory_fail_next(0). The status is kept and the failure
    // lifted before the checks, so that they run under normal conditions.
    memory_fail_next(-1);
    int status = cmd_split_current_window(FALSE, 1);
    memory_fail_next(0);
    EXPECT_EQ(status, FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Out of memory");
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(cw()->text_rows, 20);
}

TEST_F(WindowTest, NextWindowNumbers) {
    start_with_window(20);
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);
    auto ws = windows();
    ASSERT_EQ(ws.size(), 3u);
    // The member selected is the index expected after the command. Numbers count from 1 at the top
    // or from -1 at the bottom. The cases build on one another: a refused number must leave the
    // selection alone, and the last three, without an argument, step from 0 to 1 to 2 and wrap to
    // 0.
    struct Case { int f, n, status; int selected; };
    const Case cases[] = {
        {TRUE, -1, TRUE, 2}, {TRUE, 1, TRUE, 0}, {TRUE, 0, FALSE, 0}, {TRUE, 4, FALSE, 0},
        {TRUE, -3, TRUE, 0}, {TRUE, -4, FALSE, 0}, {FALSE, 1, TRUE, 1}, {FALSE, 1, TRUE, 2},
        {FALSE, 1, TRUE, 0},
    };
    select_window(ws[0]);
    for (const Case& c : cases) {
        message_state.lastmesg.clear();
        EXPECT_EQ(cmd_next_window(c.f, c.n), c.status) << c.f << " " << c.n;
        EXPECT_EQ(cw(), ws[c.selected]) << c.f << " " << c.n;
        if (c.status == FALSE) {
            EXPECT_EQ(message_state.lastmesg, "Window number out of range");
        }
    }
    EXPECT_EQ(cmd_previous_window(FALSE, 1), TRUE);
    EXPECT_EQ(cw(), ws[2]);
    EXPECT_EQ(cmd_previous_window(FALSE, 1), TRUE);
    EXPECT_EQ(cw(), ws[1]);
    EXPECT_EQ(cmd_previous_window(TRUE, 1), TRUE);  // next-window -1: the bottom one
    EXPECT_EQ(cw(), ws[2]);
    EXPECT_EQ(text_state.current_buffer, cw()->buffer);
}

TEST_F(WindowTest, GrowAndShrinkLimits) {
    start_with_window(20);
    EXPECT_EQ(cmd_grow_window(TRUE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "Only one window");
    cmd_split_current_window(FALSE, 1);  // 9 over 10
    auto ws = windows();
    // The neighbour has 10 text rows and must keep one while mode lines are on, so 9 is the most
    // it can give.
    EXPECT_EQ(cmd_grow_window(TRUE, 10), FALSE);
    EXPECT_EQ(message_state.lastmesg, "Impossible change");
    EXPECT_EQ(ws[0]->text_rows, 9);
    ASSERT_EQ(cmd_grow_window(TRUE, 9), TRUE);
    EXPECT_EQ(ws[0]->text_rows, 18);
    EXPECT_EQ(ws[1]->text_rows, 1);
    EXPECT_EQ(ws[1]->top_row, 19);
    EXPECT_EQ(line_text(ws[1]->top_line), "line 10");
    expect_tiled();
    // 18 - 17 leaves one row, the least allowed with mode lines on, so the next shrink is refused.
    ASSERT_EQ(cmd_shrink_window(TRUE, 17), TRUE);
    EXPECT_EQ(ws[0]->text_rows, 1);
    EXPECT_EQ(cmd_shrink_window(TRUE, 1), FALSE);
    EXPECT_EQ(cmd_grow_window(TRUE, -1), FALSE);  // a shrink by one
    expect_tiled();

    display_state.modeflag = false;  // the neighbour may lose every text row
    ASSERT_EQ(cmd_grow_window(TRUE, ws[1]->text_rows), TRUE);
    EXPECT_EQ(ws[1]->text_rows, 0);
    expect_tiled();
}

TEST_F(WindowTest, GrowTheBottomWindowTakesRowsFromAbove) {
    start_with_window(20);
    cmd_split_current_window(FALSE, 1);
    auto ws = windows();
    select_window(ws[1]);
    ws[1]->top_line = line_from_top(20);
    ASSERT_EQ(cmd_grow_window(TRUE, 3), TRUE);
    EXPECT_EQ(ws[1]->top_row, 7);
    EXPECT_EQ(ws[1]->text_rows, 13);
    EXPECT_EQ(line_text(ws[1]->top_line), "line 18");
    EXPECT_EQ(ws[0]->text_rows, 6);
    // The argument is the wanted size, not a change: going from 13 to 5 is a shrink by 8, and the
    // upper window gets those rows.
    ASSERT_EQ(cmd_resize_window(TRUE, 5), TRUE);
    EXPECT_EQ(ws[1]->text_rows, 5);
    expect_tiled();
}

TEST_F(WindowTest, MoveWindowDownPastTheEnd) {
    start_with_window(20, 30);
    // The move stops at the header line, which stands after the last line, so a count far beyond
    // the 30 lines does not wrap round to the start.
    ASSERT_EQ(cmd_move_window_down(TRUE, 1000), TRUE);
    Buffer* bp = text_state.current_buffer;
    EXPECT_EQ(cw()->top_line, bp->header_line);
    EXPECT_EQ(cw()->dot_line, bp->header_line);
    ASSERT_EQ(cmd_move_window_up(TRUE, 5), TRUE);
    EXPECT_EQ(line_text(cw()->top_line), "line 26");
    EXPECT_EQ(cw()->dot_line, bp->header_line);  // still in view
    ASSERT_EQ(cmd_move_window_up(TRUE, 1000), TRUE);
    EXPECT_EQ(line_text(cw()->top_line), "line 1");
    EXPECT_EQ(line_text(cw()->dot_line), "line 11");  // text_rows / 2 below the top
    EXPECT_EQ(cw()->dot_offset, 0);
}

TEST_F(WindowTest, DeleteOtherWindowsKeepsTextOnItsRows) {
    start_with_window(20);
    cmd_split_current_window(FALSE, 1);
    auto ws = windows();
    select_window(ws[1]);
    ws[1]->top_line = line_from_top(30);
    ws[1]->dot_line = line_from_top(32);
    ASSERT_EQ(cmd_delete_other_windows(FALSE, 1), TRUE);
    ASSERT_EQ(window_count(), 1);
    EXPECT_EQ(cw()->top_row, 0);
    EXPECT_EQ(cw()->text_rows, 20);
    update_display(true);
    EXPECT_EQ(screen_row(10), "line 31");  // where it was before
    EXPECT_EQ(text_state.current_buffer->view_count, 1);
    expect_tiled();

    // Near the start of the buffer the top stops at the first line.
    cmd_split_current_window(FALSE, 1);
    select_window(windows()[1]);
    cw()->top_line = line_from_top(2);
    cw()->dot_line = line_from_top(3);
    cmd_delete_other_windows(FALSE, 1);
    EXPECT_EQ(line_text(cw()->top_line), "line 1");
}

TEST_F(WindowTest, DeleteWindowGivesRowsToTheNeighbour) {
    start_with_window(20);
    EXPECT_EQ(cmd_delete_window(FALSE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "Can not delete this window");
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);  // 4, 4 over 10
    auto ws = windows();
    ASSERT_EQ(ws.size(), 3u);
    select_window(ws[0]);
    ASSERT_EQ(cmd_delete_window(FALSE, 1), TRUE);
    EXPECT_EQ(cw(), ws[1]);
    EXPECT_EQ(ws[1]->top_row, 0);
    // The neighbour below takes the deleted text rows and the mode line that is no longer needed:
    // 4 + 1 + 4 = 9. It also becomes the head of the list.
    EXPECT_EQ(ws[1]->text_rows, 9);
    EXPECT_EQ(window_list(), ws[1]);
    expect_tiled();
    select_window(ws[2]);
    ASSERT_EQ(cmd_delete_window(FALSE, 1), TRUE);
    EXPECT_EQ(cw(), ws[1]);
    // Below the bottom window there is no neighbour, so the one above gets the rows: 9 + 1 + 10 =
    // 20.
    EXPECT_EQ(ws[1]->text_rows, 20);
    expect_tiled();
}

TEST_F(WindowTest, LastWindowSavesDotAndMarksIntoTheBuffer) {
    start_with_window(20);
    Buffer* other = find_buffer("other", true, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(append_line(other, "x"), TRUE);
    cw()->dot_line = line_from_top(5);
    cw()->dot_offset = 3;
    cw()->mark_line[2] = line_from_top(7);
    cw()->mark_offset[2] = 1;
    cw()->first_column = 4;
    cmd_split_current_window(FALSE, 1);
    Window* first = windows()[0];
    Window* second = windows()[1];
    Buffer* bp = first->buffer;
    // Release comes before attach, while the window still points at the buffer it leaves. Two
    // windows show bp, so this first release just lowers view_count to 1; the dot, marks and first
    // column are copied into the buffer when the last view goes.
    window_release_buffer(second);
    window_attach(second, other);
    EXPECT_EQ(bp->view_count, 1);
    EXPECT_NE(bp->dot_line, line_from_top(5));  // still shown: nothing saved
    window_release_buffer(first);
    window_attach(first, other);
    EXPECT_EQ(bp->view_count, 0);
    EXPECT_EQ(bp->dot_line, line_from_top(5));
    EXPECT_EQ(bp->dot_offset, 3);
    EXPECT_EQ(bp->mark_line[2], line_from_top(7));
    EXPECT_EQ(bp->mark_offset[2], 1);
    EXPECT_EQ(bp->first_column, 4);
    EXPECT_EQ(other->view_count, 2);
}

TEST_F(WindowTest, SaveAndRestoreWindow) {
    start_with_window(20);
    EXPECT_EQ(cmd_restore_window(FALSE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "[No such window exists]");
    cmd_split_current_window(FALSE, 1);
    Window* saved = cw();
    cmd_save_window(FALSE, 1);
    cmd_next_window(FALSE, 1);
    ASSERT_EQ(cmd_restore_window(FALSE, 1), TRUE);
    EXPECT_EQ(cw(), saved);
    // The deleted window is the saved one, so the record must go with it; otherwise a restore
    // would select a freed window.
    cmd_delete_window(FALSE, 1);  // the saved window is gone
    EXPECT_EQ(cmd_restore_window(FALSE, 1), FALSE);
}

TEST_F(WindowTest, WindowLineNumberAndCount) {
    start_with_window(20);
    cw()->top_line = line_from_top(3);
    cw()->dot_line = line_from_top(7);
    EXPECT_EQ(current_window_line(), 5);
    cmd_split_current_window(TRUE, 2);
    EXPECT_EQ(window_count(), 2);
    EXPECT_EQ(current_window_number(), 2);
}

TEST_F(WindowTest, ChangeScreenSize) {
    // A 40-row terminal used as 22 rows, so the screen can grow again.
    start({}, 40, 80);
    set_current_text(numbered_lines(100));
    // The size includes the message line: 22 gives 21 rows for windows, and 20 text rows after the
    // mode line.
    ASSERT_EQ(cmd_change_screen_size(TRUE, 22), TRUE);
    ASSERT_EQ(cw()->text_rows, 20);
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);
    auto before = windows();
    EXPECT_EQ(cmd_change_screen_size(TRUE, 22), TRUE);  // the present size
    EXPECT_EQ(windows(), before);
    EXPECT_EQ(cmd_change_screen_size(TRUE, 2), FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Screen size out of range");
    EXPECT_EQ(cmd_change_screen_size(TRUE, terminal().max_rows + 2), FALSE);
    EXPECT_EQ(cmd_change_screen_size(TRUE, 41), FALSE);  // never more than the terminal

    ASSERT_EQ(cmd_change_screen_size(TRUE, 30), TRUE);  // the bottom window grows
    EXPECT_EQ(terminal().rows, 29);
    // The bottom window starts on row 10 and ends with its mode line on row 28: 29 - 10 - 1 = 18.
    EXPECT_EQ(before[2]->text_rows, 18);
    EXPECT_EQ(before[0]->text_rows, 4);
    EXPECT_TRUE(display_state.screen_garbled);
    expect_tiled();

    // The bottom window starts on row 10; a size of 13 keeps one text row of it,
    // a size of 12 none, so it goes and the window above reaches the message line.
    select_window(before[2]);
    ASSERT_EQ(cmd_change_screen_size(TRUE, 13), TRUE);
    EXPECT_EQ(before[2]->text_rows, 1);
    expect_tiled();
    ASSERT_EQ(cmd_change_screen_size(TRUE, 12), TRUE);
    ASSERT_EQ(window_count(), 2);
    // The window that was removed was the current one, so the selection and current_buffer must
    // pass to a window still in the list.
    EXPECT_EQ(cw(), before[0]);
    EXPECT_EQ(text_state.current_buffer, before[0]->buffer);
    EXPECT_EQ(before[1]->text_rows, 5);
    expect_tiled();
    update_display(true);
    EXPECT_EQ(memory_terminal.cursor_row, 0);
}

TEST_F(WindowTest, ChangeScreenWidthAndOrigins) {
    start({}, 22, 120);
    set_current_text(numbered_lines(100));
    ASSERT_EQ(cmd_change_screen_width(TRUE, 80), TRUE);
    EXPECT_EQ(cmd_change_screen_width(TRUE, 9), FALSE);
    EXPECT_EQ(cmd_change_screen_width(TRUE, 121), FALSE);  // never wider than the terminal
    EXPECT_EQ(message_state.lastmesg, "%Screen width out of range");
    ASSERT_EQ(cmd_change_screen_width(TRUE, 100), TRUE);
    EXPECT_EQ(terminal().columns, 100);
    // The margin is a tenth of the width, and scroll_size is the width less two margins: 100 - 2 *
    // 10 = 80, and 80 - 2 * 8 = 64 below.
    EXPECT_EQ(terminal().margin, 10);
    EXPECT_EQ(terminal().scroll_size, 80);
    EXPECT_TRUE(cw()->flags & WIN_MOVED);
    ASSERT_EQ(cmd_change_screen_width(TRUE, 80), TRUE);
    EXPECT_EQ(terminal().margin, 8);
    EXPECT_EQ(terminal().scroll_size, 64);

    EXPECT_EQ(cmd_change_screen_column(TRUE, -1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Column origin out of range");
    // Origin plus width may reach max_columns exactly, so with 80 columns this is the last origin
    // accepted and one more is refused.
    EXPECT_EQ(cmd_change_screen_column(TRUE, terminal().max_columns - 80), TRUE);
    EXPECT_EQ(cmd_change_screen_column(TRUE, terminal().max_columns - 79), FALSE);
    EXPECT_EQ(cmd_change_screen_row(TRUE, terminal().max_rows - terminal().rows + 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Row origin out of range");
    EXPECT_EQ(cmd_change_screen_row(FALSE, 1), TRUE);
    EXPECT_EQ(terminal().row_origin, 0);
}

TEST_F(WindowTest, ShowBufferWithoutPopupsUsesAnotherWindow) {
    start_with_window(20);
    // With pop-ups off the list needs a window of its own, so the single window is split and the
    // edited buffer stays in the current one.
    message_state.popflag = false;
    Buffer* list = find_buffer("[List]", true, BF_INVISIBLE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(append_line(list, "first"), TRUE);
    EXPECT_EQ(append_line(list, "second"), TRUE);
    Buffer* edited = text_state.current_buffer;
    ASSERT_EQ(show_buffer(list), TRUE);
    auto ws = windows();
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(cw()->buffer, edited);
    Window* other = ws[0] == cw() ? ws[1] : ws[0];
    EXPECT_EQ(other->buffer, list);
    EXPECT_TRUE(list->modes & MD_VIEW);
    EXPECT_EQ(list->view_count, 1);
    EXPECT_EQ(other->dot_line, list->header_line->next);
    update_display(true);
    EXPECT_EQ(screen_row(other->top_row), "first");
    // Shown again: the same window, back at its first line.
    other->dot_line = list->header_line->next->next;
    // The dot was moved to the second line to show that it is reset. The list already has a
    // window, so there is no further split.
    ASSERT_EQ(show_buffer(list), TRUE);
    EXPECT_EQ(window_count(), 2);
    EXPECT_EQ(other->dot_line, list->header_line->next);
}

}  // namespace
