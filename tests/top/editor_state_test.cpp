// A reset gives a fresh editor: every record back to its start values, while the
// installed terminal driver stays.
#include <gtest/gtest.h>

#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "services/core/command_core.h"
#include "top/editor.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "services/files/directory_list.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class EditorState : public EditorFixture {};

TEST_F(EditorState, AResetRenewsEveryRecordAndKeepsTheDriver) {
    // A copy, so that the driver's functions can be compared with it after the reset.
    TerminalDriver before = terminal();
    // Every value set here differs from the start value checked below, so a record that the reset
    // passes over makes a check fail.
    terminal_state.mmove = 2;
    set_lower_case_entry(0xE9, 0xC9);
    word_state.wchars = "x";
    directory_list_state.names = {"left over"};
    core_state.gflags = 0;
    message_state.popflag = false;
    text_state.hardtab = 4;

    editor_reset_state();

    EXPECT_EQ(terminal().get_char, before.get_char);
    EXPECT_EQ(terminal().put_char, before.put_char);
    EXPECT_EQ(terminal().rows, before.rows);
    EXPECT_EQ(terminal_state.mmove, 1);
    // The extra case pair is gone while the plain letters still have theirs.
    EXPECT_FALSE(is_lower(0xE9));
    EXPECT_TRUE(is_lower('a'));
    EXPECT_EQ(to_upper('q'), 'Q');
    EXPECT_TRUE(word_state.wchars.empty());
    EXPECT_TRUE(directory_list_state.names.empty());
    EXPECT_EQ(core_state.gflags, GF_READ_FIRST);
    EXPECT_TRUE(message_state.popflag);
    EXPECT_EQ(text_state.hardtab, 8);
    // Neither buffers nor a screen exist after a bare reset, so code that needs a current buffer
    // or window cannot follow it directly.
    EXPECT_EQ(text_state.buffer_list, nullptr);
    EXPECT_EQ(current_screen(), nullptr);
    EXPECT_EQ(binding_count(), DEFAULT_BINDING_COUNT);
}

}  // namespace
