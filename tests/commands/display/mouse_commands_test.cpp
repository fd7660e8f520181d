// The mouse commands on the in-memory terminal: screens made, moved, resized and
// deleted with the mouse, and positions outside the layout.
#include <string>

#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/mouse.h"
#include "commands/display/mouse_commands.h"
#include "display/screen.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using MouseTest = EditorFixture;

// The commands take no position of their own but read it from mouse_state, so a test calls this
// before each one. Row comes first, and both count from 0.
void at(int row, int column) {
    mouse_state.ypos = row;
    mouse_state.xpos = column;
}

TEST_F(MouseTest, RightPressAtTheCornerMakesNumberedScreensAndTheReleaseMovesIt) {
    Screen* main_screen = current_screen();
    // Takes the name that numbering would try first, so the press below has to go on to SCREEN1.
    ASSERT_EQ(make_screen("SCREEN0", text_state.current_buffer) != nullptr, true);
    at(0, 0);
    ASSERT_EQ(cmd_mouse_region_down(FALSE, 1), TRUE);
    EXPECT_EQ(current_screen()->name, "SCREEN1");  // SCREEN0 is taken
    EXPECT_EQ(message_state.lastmesg, "[Switched to screen SCREEN1]");
    // A smaller screen can be moved by the drag.
    terminal().rows = 15;
    terminal().columns = 60;
    // The press was at row 0, column 0, so letting go at 5, 10 brings the origin to row 5, column
    // 10. With 15 rows and 60 columns the screen still fits there.
    at(5, 10);
    EXPECT_EQ(cmd_mouse_region_up(FALSE, 1), TRUE);
    EXPECT_EQ(terminal().row_origin, 5);
    EXPECT_EQ(terminal().column_origin, 10);
    EXPECT_EQ(current_screen()->name, "SCREEN1");
    EXPECT_NE(main_screen, current_screen());
}

TEST_F(MouseTest, LeftDragFromTheBottomRightCornerSizesTheScreen) {
    // The last cell of a layout of 24 lines by 80 columns, as both count from 0.
    at(23, 79);
    cmd_mouse_move_down(FALSE, 1);
    at(20, 60);
    EXPECT_EQ(cmd_mouse_move_up(FALSE, 1), TRUE);
    // terminal().rows leaves out the message line, hence the + 1: letting go at row 20 gives 21
    // lines, held as 20, and column 60 gives 61 columns.
    EXPECT_EQ(terminal().rows + 1, 21);
    EXPECT_EQ(terminal().columns, 61);
    // A size out of range changes neither size.
    at(30, 30);
    // Column 30 would do by itself, but row 30 is refused, so both sizes have to be checked before
    // either is stored.
    EXPECT_EQ(cmd_mouse_resize_screen(FALSE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Screen size out of range");
    EXPECT_EQ(terminal().columns, 61);
    EXPECT_EQ(terminal().rows, 20);
    // The other way round: the row would do and the column is too far.
    at(15, 300);
    EXPECT_EQ(cmd_mouse_resize_screen(FALSE, 1), FALSE);
    EXPECT_EQ(terminal().rows, 20);
}

TEST_F(MouseTest, MessageLineClickDeletesTheShownScreenAndKeepsTheBufferPosition) {
    set_current_text("one\ntwo\nthree\n");
    Buffer* bp = text_state.current_buffer;
    Screen* main_screen = current_screen();
    Screen* second = make_screen("SECOND", bp);
    switch_screen(second, false);
    // The only window on "other" is on SECOND.
    Buffer* other = find_buffer("other", true, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(switch_to_buffer(other), TRUE);
    // Points at a window that goes away with SECOND. Deleting the screen has to clear it, or it
    // would be left dangling.
    window_state.saved_window = window_state.current_window;
    at(23, 3);
    cmd_mouse_region_down(FALSE, 1);
    EXPECT_EQ(cmd_mouse_region_up(FALSE, 1), TRUE);
    EXPECT_EQ(current_screen(), main_screen);
    EXPECT_EQ(main_screen->next, nullptr);
    EXPECT_EQ(find_screen("SECOND"), nullptr);
    // With its last window gone the buffer has no views, and the position moves from the window
    // into the buffer itself: the line after the header.
    EXPECT_EQ(other->view_count, 0);
    EXPECT_EQ(other->dot_line, other->header_line->next);
    EXPECT_EQ(window_state.saved_window, nullptr);
    EXPECT_EQ(text_state.current_buffer, bp);
}

TEST_F(MouseTest, PositionsOutsideTheLayoutChangeNothing) {
    set_current_text("one\ntwo\n");
    Window* w = window_state.current_window;
    Line* dot = w->dot_line;
    // 24 and 80 are the first row and column past the edge, -1 the last before it.
    for (auto [row, column] : {std::pair{-1, 0}, {0, -1}, {24, 0}, {0, 80}, {255, 255}, {5000, 3}}) {
        at(row, column);
        EXPECT_EQ(cmd_mouse_move_down(FALSE, 1), FALSE) << row << "," << column;
        // Set again before each command, so that none depends on what the one before left in
        // mouse_state.
        at(row, column);
        EXPECT_EQ(cmd_mouse_region_down(FALSE, 1), FALSE) << row << "," << column;
        at(row, column);
        // The results of this command and the release are not checked, only that the dot stays
        // put.
        cmd_mouse_move(FALSE, 1);
        at(row, column);
        cmd_mouse_region_up(FALSE, 1);
        EXPECT_EQ(w->dot_line, dot);
        EXPECT_EQ(w->dot_offset, 0);
    }
    EXPECT_EQ(window_state.current_window, w);
    EXPECT_EQ(current_screen()->next, nullptr);
}

}  // namespace
