// Screens: making, finding and switching them, and fitting them to the terminal.
#include <string>

#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using ScreenTest = EditorFixture;

TEST_F(ScreenTest, MakeFindAndSwitch) {
    Screen* main_screen = current_screen();
    ASSERT_NE(main_screen, nullptr);
    EXPECT_EQ(main_screen->name, "MAIN");
    EXPECT_EQ(main_screen->first_window, window_list());
    set_current_text("one\ntwo\n");
    Buffer* bp = text_state.current_buffer;
    // The baseline is read before make_screen, because the new screen's window also shows bp and
    // adds one to its view_count.
    int views = bp->view_count;

    Screen* second = make_screen("SECOND", bp);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bp->view_count, views + 1);
    EXPECT_EQ(current_screen(), main_screen);  // appended, not shown
    EXPECT_EQ(main_screen->next, second);
    EXPECT_EQ(find_screen("SECOND"), second);
    EXPECT_EQ(find_screen("second"), nullptr);
    // The fixture's terminal leaves 23 rows for windows and the mode line takes one of them: 23 -
    // 1 = 22.
    EXPECT_EQ(second->first_window->text_rows, 22);
    EXPECT_EQ(second->first_window->top_line, bp->header_line);

    // This gives the main screen two windows against one on the second, so the window counts below
    // tell which list is in use.
    cmd_split_current_window(FALSE, 1);
    Window* main_current = window_state.current_window;
    EXPECT_EQ(switch_screen(nullptr, true), FALSE);
    ASSERT_EQ(switch_screen(second, true), TRUE);
    EXPECT_EQ(current_screen(), second);
    EXPECT_EQ(second->next, main_screen);
    EXPECT_EQ(window_list(), second->first_window);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(message_state.lastmesg, "[Switched to screen SECOND]");
    // The screen left behind shows its mode line without a current window.
    EXPECT_EQ(screen_row(main_current->top_row + main_current->text_rows).substr(0, 4), "    ");
    update_display(true);
    EXPECT_EQ(screen_row(0), "one");

    message_state.lastmesg.clear();
    ASSERT_EQ(switch_screen(second, true), TRUE);  // already shown: nothing happens
    EXPECT_EQ(message_state.lastmesg, "");
    ASSERT_EQ(switch_screen(main_screen, false), TRUE);
    // The same Window object is current again, with both halves of the split, and the false
    // argument leaves the switch unannounced.
    EXPECT_EQ(window_state.current_window, main_current);
    EXPECT_EQ(window_count(), 2);
    EXPECT_EQ(message_state.lastmesg, "");
}

TEST_F(ScreenTest, EachScreenKeepsItsSize) {
    Screen* main_screen = current_screen();
    Screen* second = make_screen("SECOND", text_state.current_buffer);
    // The second screen has to exist before this, since it is to keep the 23 rows it was made
    // with. A size of 12 counts the message line, which leaves 11 rows for windows and 10 for
    // text.
    ASSERT_EQ(cmd_change_screen_size(TRUE, 12), TRUE);
    ASSERT_EQ(switch_screen(second, false), TRUE);
    EXPECT_EQ(main_screen->rows, 11);
    EXPECT_EQ(terminal().rows, 23);  // the second screen's own size
    EXPECT_TRUE(display_state.screen_garbled);
    update_display(true);
    ASSERT_EQ(switch_screen(main_screen, false), TRUE);
    EXPECT_EQ(terminal().rows, 11);
    EXPECT_EQ(window_list()->text_rows, 10);
}

TEST_F(ScreenTest, OtherScreensAreFittedAfterAResizeWhenShown) {
    Screen* main_screen = current_screen();
    Screen* second = make_screen("SECOND", text_state.current_buffer);
    switch_screen(second, false);
    cmd_split_current_window(FALSE, 1);
    cmd_split_current_window(FALSE, 1);
    switch_screen(main_screen, false);

    // The resize is played by hand: the memory terminal gets 10 rows of 50 cells, terminal() gets
    // 9 rows, one less for the message line, and then on_resize lets the editor react to the new
    // numbers.
    memory_terminal.rows = 10;
    memory_terminal.cells.assign(10, std::vector<MemoryCell>(50));
    memory_terminal.columns = 50;
    terminal().rows = 9;
    terminal().columns = 50;
    terminal_state.on_resize();
    EXPECT_EQ(window_list()->text_rows, 8);

    // The second screen still has a layout made for 23 rows; showing it is what fits its three
    // windows into 9.
    switch_screen(second, false);
    EXPECT_EQ(terminal().rows, 9);
    EXPECT_EQ(terminal().columns, 50);
    int row = 0;
    // A window must start right below the mode line of the one before, hence text_rows + 1. The
    // final sum equals terminal().rows, so no row is left over or used twice.
    for (Window* w = window_list(); w; w = w->next) {
        EXPECT_EQ(w->top_row, row);
        row = w->top_row + w->text_rows + 1;
    }
    EXPECT_EQ(row, 9);
    EXPECT_EQ(second->first_window, window_list());
    update_display(true);
}

TEST_F(ScreenTest, FreeAllScreensReleasesTheirBuffers) {
    Buffer* bp = text_state.current_buffer;
    Screen* second = make_screen("SECOND", bp);
    ASSERT_NE(second, nullptr);
    switch_screen(second, false);
    cmd_split_current_window(FALSE, 1);
    cmd_save_window(FALSE, 1);
    // One view from the main screen, one from the second and one from the split: 1 + 1 + 1 = 3.
    EXPECT_EQ(bp->view_count, 3);
    free_all_screens();
    EXPECT_EQ(bp->view_count, 0);
    EXPECT_EQ(screen_state.screen_list, nullptr);
    EXPECT_EQ(window_list(), nullptr);
    EXPECT_EQ(window_state.current_window, nullptr);
    // The saved window was freed with its screen, so a pointer kept here would dangle.
    EXPECT_EQ(window_state.saved_window, nullptr);
    free_all_screens();  // nothing left: harmless
    EXPECT_EQ(update_display(true), TRUE);  // no windows: nothing to draw
}

}  // namespace

namespace {

TEST_F(ScreenTest, RedrawAllScreensKeepsTheListOrderAndPaintsTheCurrentLast) {
    set_current_text("main text\n");
    Screen* main_screen = current_screen();
    Screen* second = make_screen("SECOND", text_state.current_buffer);
    Screen* third = make_screen("THIRD", text_state.current_buffer);
    Window* current = window_state.current_window;
    message_state.lastmesg.clear();
    redraw_all_screens(current_screen());
    // A switch moves the shown screen ahead in the list, so a redraw that visits the others has to
    // put back both the order and the current window.
    EXPECT_EQ(current_screen(), main_screen);
    EXPECT_EQ(main_screen->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->next, nullptr);
    EXPECT_EQ(window_state.current_window, current);
    EXPECT_EQ(message_state.lastmesg, "");  // the switches are not announced
    EXPECT_EQ(screen_row(0), "main text");
}

}  // namespace
