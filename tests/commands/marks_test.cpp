/*
 * Checks the numbered marks of a window: setting, removing, going to one and swapping it with the
 * dot. A mark is a line pointer and an offset kept in the window, and a null line pointer means
 * that it is not set. Without a count the commands use mark 0.
 */
#include "commands/dot_helpers.h"
#include "commands/movement.h"
#include "ground/message.h"
#include "support/editor_fixture.h"

namespace {

using Marks = EditorFixture;

TEST_F(Marks, SetMarkTakesTheArgumentRemainderSixteen) {
    struct Case {
        const char* keys;
        int mark;
        const char* message;
    } cases[] = {
        {"ESC SPC", 0, "[Mark 0 set]"},
        {"ESC 1 7 ESC SPC", 1, "[Mark 1 set]"},
        {"^U 1 6 M-.", 0, "[Mark 0 set]"},
        {"^U 5 M-.", 5, "[Mark 5 set]"},
    };
    for (const Case& c : cases) {
        set_current_text("abc\ndef");
        put_dot(2, 1);
        // A count of 17 leaves remainder 1 and 16 leaves 0, so large counts stay within the mark
        // arrays.
        type_keys(c.keys);
        Window* w = window_state.current_window;
        EXPECT_EQ(message_line(), c.message) << c.keys;
        EXPECT_EQ(w->mark_line[c.mark], nth_line(2)) << c.keys;
        EXPECT_EQ(w->mark_offset[c.mark], 1) << c.keys;
    }
}

TEST_F(Marks, NegativeMarkNumbersAreRefused) {
    set_current_text("abc");
    Window* w = window_state.current_window;
    for (auto command : {cmd_set_mark, cmd_remove_mark, cmd_exchange_point_and_mark, cmd_goto_mark}) {
        EXPECT_EQ(command(TRUE, -1), FALSE);
        EXPECT_EQ(command(TRUE, INT_MIN), FALSE);
    }
    // After eight refused calls no slot may hold a line, which shows that a negative number was
    // neither stored nor wrapped into range.
    for (int i = 0; i < NUM_MARKS; ++i) EXPECT_EQ(w->mark_line[i], nullptr);
    type_keys("ESC - 3 ESC SPC");
    // The refusal of a negative number starts with "%", unlike the message for a mark that is not
    // set.
    EXPECT_EQ(message_line(), "%No mark -3 in this window");
}

TEST_F(Marks, GotoAndExchangeNeedASetMark) {
    set_current_text("abc\ndef");
    put_dot(2, 2);
    EXPECT_EQ(cmd_goto_mark(TRUE, 3), FALSE);
    EXPECT_EQ(message_state.lastmesg, "No mark 3 in this window");
    type_keys("ESC 3 M-^G");
    EXPECT_EQ(message_line(), "No mark 3 in this window");
    EXPECT_EQ(dot(), Pos(2, 2));
    type_keys("^X^X");
    EXPECT_EQ(message_line(), "No mark 0 in this window");
    EXPECT_EQ(dot(), Pos(2, 2));
}

TEST_F(Marks, ExchangeSwapsDotAndMark) {
    set_current_text("abc\ndef");
    put_dot(1, 1);
    // The 1 is only the default count. With FALSE in front it does not select mark 1, so mark 0 is
    // set.
    cmd_set_mark(FALSE, 1);
    put_dot(2, 3);
    Window* w = window_state.current_window;
    // The flags are cleared so that WIN_MOVED below can only come from the exchange.
    w->flags = 0;
    EXPECT_EQ(cmd_exchange_point_and_mark(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(1, 1));
    EXPECT_EQ(w->mark_line[0], nth_line(2));
    EXPECT_EQ(w->mark_offset[0], 3);
    EXPECT_TRUE(w->flags & WIN_MOVED);
    EXPECT_EQ(cmd_goto_mark(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(2, 3));
}

TEST_F(Marks, RemoveMarkClearsIt) {
    set_current_text("abc");
    put_dot(1, 2);
    // The mark is set and then removed by typed keys, so the null pointer below is the work of the
    // removal.
    type_keys("ESC 4 ESC SPC ESC 4 ^X SPC");
    EXPECT_EQ(message_line(), "[Mark 4 removed]");
    EXPECT_EQ(window_state.current_window->mark_line[4], nullptr);
    EXPECT_EQ(cmd_goto_mark(TRUE, 4), FALSE);
}

}  // namespace
