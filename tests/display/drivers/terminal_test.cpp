// The terminal record: a record no driver filled in is still complete, so the
// editor's callers use every operation without checking for it.
#include "ground/status.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using BareTerminal = EditorFixture;

TEST_F(BareTerminal, TheDisplayRunsOnARecordNoDriverFilledIn) {
    set_current_text("one\ttwo\nthree\n");
    display_close();
    TerminalDriver bare;
    bare.rows = terminal().rows;
    bare.columns = terminal().columns;
    terminal_driver = bare;
    EXPECT_FALSE(terminal().type_ahead());
    EXPECT_EQ(terminal().get_char(), 7);  // no keys: every read is the abort key
    display_open();
    write_message("[a message]");
    flag_all_windows();
    EXPECT_EQ(update_display(false), TRUE);
    for (int row = 0; row < terminal().rows; ++row)
        EXPECT_FALSE(display_state.virtual_screen[row].row_flags & ROW_CHANGED) << row;
    erase_message();
    display_close();
}

}  // namespace
