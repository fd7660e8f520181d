/*
 * Checks the commands that move the dot by characters, lines, pages and to a given line. The
 * buffer's end is a place of its own: the dot then stands on the header line behind the last text
 * line, at offset 0. Moves up and down share a goal column that lasts while line moves follow each
 * other. Some tests type keys, so that this run of commands is tracked, and others call the
 * commands and set the window and goal state by hand.
 */
#include "commands/movement.h"

#include <string>

#include "commands/dot_helpers.h"
#include "services/core/command_core.h"
#include "display/display.h"
#include "display/window.h"
#include "support/editor_fixture.h"

namespace {

using Movement = EditorFixture;

TEST_F(Movement, ForwardCharacterReachesEndOfBufferThenFails) {
    set_current_text("ab\ncd");
    put_dot(2, 1);
    EXPECT_EQ(cmd_forward_character(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(2, 2));
    // The dot is already behind the last character, so this step crosses the final line end onto
    // the header line. Only the next one has nowhere to go.
    EXPECT_EQ(cmd_forward_character(FALSE, 1), TRUE);
    EXPECT_TRUE(dot_at_end());
    EXPECT_EQ(window_state.current_window->dot_offset, 0);
    EXPECT_EQ(cmd_forward_character(FALSE, 1), FALSE);
    EXPECT_TRUE(dot_at_end());
}

TEST_F(Movement, CharacterMovesCrossLineEndsAndKeepStepsMadeOnFailure) {
    set_current_text("ab\ncd");
    window_state.current_window->flags = 0;
    // A line end counts as one character: from the start of "ab" the three steps are "a", "b" and
    // the break.
    EXPECT_EQ(cmd_forward_character(TRUE, 3), TRUE);
    EXPECT_EQ(dot(), Pos(2, 0));
    EXPECT_TRUE(window_state.current_window->flags & WIN_MOVED);
    EXPECT_EQ(cmd_backward_character(TRUE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(1, 2));
    EXPECT_EQ(cmd_backward_character(TRUE, -2), TRUE);  // negative: forward
    EXPECT_EQ(dot(), Pos(2, 1));
    EXPECT_EQ(cmd_backward_character(TRUE, 10), FALSE);
    EXPECT_EQ(dot(), Pos(1, 0));
    EXPECT_EQ(cmd_forward_character(TRUE, 100), FALSE);
    EXPECT_TRUE(dot_at_end());
    EXPECT_EQ(cmd_forward_character(TRUE, INT_MIN), FALSE);  // back to the start, no overflow
    EXPECT_EQ(dot(), Pos(1, 0));
}

TEST_F(Movement, LineEndsAndFileEnds) {
    set_current_text("hello\nworld");
    put_dot(1, 2);
    window_state.current_window->flags = 0;
    cmd_end_of_line(FALSE, 1);
    EXPECT_EQ(dot(), Pos(1, 5));
    cmd_beginning_of_line(FALSE, 1);
    EXPECT_EQ(dot(), Pos(1, 0));
    // Moves within one line do not mark the window as moved. Going to the end of the buffer does.
    EXPECT_EQ(window_state.current_window->flags & WIN_MOVED, 0);
    cmd_end_of_file(FALSE, 1);
    EXPECT_TRUE(dot_at_end());
    EXPECT_TRUE(window_state.current_window->flags & WIN_MOVED);
    cmd_beginning_of_file(FALSE, 1);
    EXPECT_EQ(dot(), Pos(1, 0));
}

TEST_F(Movement, NextLineFromLastLineLandsOnHeaderThenFails) {
    set_current_text("abc\ndef");
    put_dot(2, 2);
    EXPECT_EQ(cmd_next_line(FALSE, 1), TRUE);
    EXPECT_TRUE(dot_at_end());
    EXPECT_EQ(window_state.current_window->dot_offset, 0);
    EXPECT_EQ(cmd_next_line(FALSE, 1), FALSE);
    put_dot(1, 1);
    EXPECT_EQ(cmd_previous_line(FALSE, 1), FALSE);  // already on the first line
    EXPECT_EQ(cmd_previous_line(FALSE, -1), TRUE);  // negative: down
    // Offset 1 on the first line is kept as the goal on the way down.
    EXPECT_EQ(dot(), Pos(2, 1));
}

TEST_F(Movement, LineMovesStopAtTheBufferEnds) {
    set_current_text(numbered_lines(5));
    put_dot(3, 0);
    // Unlike character moves, a line move that runs out of lines still succeeds if it moved at
    // all. It fails only when it starts at the limit.
    EXPECT_EQ(cmd_previous_line(TRUE, 100), TRUE);
    EXPECT_EQ(dot(), Pos(1, 0));
    EXPECT_EQ(cmd_next_line(TRUE, 100), TRUE);
    EXPECT_TRUE(dot_at_end());
}

TEST_F(Movement, GoalColumnCarriesThroughAShorterLine) {
    set_current_text("0123456789abc\nab\n0123456789xyz");
    put_dot(3, 10);
    type_keys("^P");
    EXPECT_EQ(dot(), Pos(2, 2));
    put_dot(3, 10);
    type_keys("^P ^P");
    EXPECT_EQ(dot(), Pos(1, 10));
}

TEST_F(Movement, GoalColumnIsKeptOnlyAcrossConsecutiveLineMoves) {
    set_current_text("0123456789abc\nab\n0123456789xyz");
    put_dot(1, 10);
    type_keys("^N ^N");
    EXPECT_EQ(dot(), Pos(3, 10));
    type_keys("^P ^B ^P");  // the character move ends the run: the goal becomes column 1
    EXPECT_EQ(dot(), Pos(1, 1));
}

TEST_F(Movement, GoalOffsetFollowsDisplayColumns) {
    struct Case {
        const char* text;
        int hardtab;
        int target;
        int32_t offset;
    } cases[] = {
        {"\tabc", 8, 9, 2},      // tab covers 0-7, a is on 8, b on 9
        {"\tabc", 8, 3, 0},      // inside the tab
        {"\tabc", 0, 2, 1},      // hardtab 0: the tab is two columns
        {"a\x01" "bc", 8, 3, 2},  // a control character takes two columns
        {"\xe9\xe9x", 8, 2, 2},  // bytes above 127 count one column
        {"abc", 8, 20, 3},       // past the end: the line's length
    };
    set_current_text("x");
    for (const Case& c : cases) {
        set_current_text(c.text);
        text_state.hardtab = c.hardtab;
        // High bytes are displayed as they are in each row, so their width of one column is
        // checked for this setting only.
        display_state.disphigh = true;
        // The goal is set directly, so the conversion from column to offset is tested apart from
        // the line moves.
        movement_state.target = c.target;
        EXPECT_EQ(movement_goal_offset(nth_line(1)), c.offset) << c.text << " target " << c.target;
    }
}

TEST_F(Movement, NextLineUsesGoalOffsetWithTabs) {
    set_current_text("0123456789\n\tabc");
    put_dot(1, 9);
    // With no goal flag left from an earlier command, the move must take its goal from the dot,
    // column 9. On the second line the tab fills columns 0 to 7 and "a" column 8, so column 9 is
    // offset 2.
    core_state.last_flag = 0;
    core_state.this_flag = 0;
    EXPECT_EQ(cmd_next_line(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(2, 2));
    EXPECT_TRUE(core_state.this_flag & CF_GOAL);
    EXPECT_EQ(movement_state.target, 9);
}

// One page move from the top of a 40-line text. The argument counts only if with_argument is set,
// and top_line is the expected first line of the window, counted from 1.
struct PageCase {
    int overlap;
    bool with_argument;
    int argument;
    int top_line;
};

TEST_F(Movement, NextPageMovesTopAndDotByThePageSize) {
    const PageCase cases[] = {
        {2, false, 1, 19},   // 20 rows - 2
        {25, false, 1, 2},   // overlap larger than the window: one line
        {20, false, 1, 2},   // page size 0: one line
        {2, true, 5, 6},     // an argument counts lines
        {2, true, 100, 41},  // stops on the header line
    };
    for (const PageCase& c : cases) {
        set_current_text(numbered_lines(40));
        Window* w = window_state.current_window;
        w->text_rows = 20;
        movement_state.overlap = c.overlap;
        w->flags = 0;
        EXPECT_EQ(cmd_next_page(c.with_argument, c.argument), TRUE);
        EXPECT_EQ(line_index_of(w->top_line), c.top_line) << "overlap " << c.overlap;
        EXPECT_EQ(dot(), Pos(c.top_line, 0));
        EXPECT_TRUE(w->flags & WIN_REDRAW);
    }
}

TEST_F(Movement, PreviousPageStopsOnTheFirstLine) {
    set_current_text(numbered_lines(40));
    Window* w = window_state.current_window;
    w->text_rows = 20;
    w->top_line = nth_line(30);
    put_dot(35, 3);
    EXPECT_EQ(cmd_previous_page(FALSE, 1), TRUE);
    EXPECT_EQ(line_index_of(w->top_line), 12);
    // The dot does not keep its place in the text but goes to the start of the new top line.
    EXPECT_EQ(dot(), Pos(12, 0));
    EXPECT_EQ(cmd_previous_page(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(1, 0));
    EXPECT_EQ(cmd_next_page(TRUE, -1), TRUE);  // negative: back, already at the top
    EXPECT_EQ(dot(), Pos(1, 0));
    EXPECT_EQ(cmd_previous_page(TRUE, -3), TRUE);  // negative: forward
    EXPECT_EQ(dot(), Pos(4, 0));
}

TEST_F(Movement, PageSizeCountsTheModeLineRowWhenModeLinesAreOff) {
    set_current_text(numbered_lines(40));
    Window* w = window_state.current_window;
    w->text_rows = 20;
    display_state.modeflag = false;
    cmd_next_page(FALSE, 1);
    EXPECT_EQ(line_index_of(w->top_line), 20);
}

TEST_F(Movement, GotoLineWithArgument) {
    set_current_text("a\nb\nc");
    put_dot(1, 1);
    // Line numbers below 1 are refused and the dot stays, while one past the end is accepted and
    // means the end of the buffer.
    EXPECT_EQ(cmd_goto_line(TRUE, 0), FALSE);
    EXPECT_EQ(dot(), Pos(1, 1));
    EXPECT_EQ(cmd_goto_line(TRUE, -4), FALSE);
    EXPECT_EQ(cmd_goto_line(TRUE, 3), TRUE);
    EXPECT_EQ(dot(), Pos(3, 0));
    EXPECT_EQ(cmd_goto_line(TRUE, 99), TRUE);
    EXPECT_TRUE(dot_at_end());
}

TEST_F(Movement, GotoLineLandsOnTheLineStartAfterALineMove) {
    set_current_text("abcdef\nabcdef\nabcdef");
    put_dot(1, 4);
    // ^N leaves a goal column of 4 behind. Going to a line must ignore it and land on offset 0.
    type_keys("^N M-G\n\"3\"\nRET");
    EXPECT_EQ(dot(), Pos(3, 0));
}

TEST_F(Movement, GotoLinePromptReplies) {
    struct Case {
        const char* keys;
        Pos dot;
        const char* message;
    } cases[] = {
        {"M-G\n\"2\"\nRET", {2, 0}, ""},
        {"M-G\n\" 3x\"\nRET", {3, 0}, ""},  // leading digits count
        {"M-G\n\"abc\"\nRET", {1, 1}, ""},  // not a number: 0, FALSE
        {"M-G\n\"+2\"\nRET", {2, 0}, ""},
        {"M-G\n\"4294967298\"\nRET", {2, 0}, ""},  // 32-bit, wrapping as macro numbers do
        {"M-G\n\"2\"\n^G", {1, 1}, "[Aborted]"},
        {"ESC 2 M-G", {2, 0}, ""},         // a meta-digit argument skips the prompt
        {"^U 3 M-G", {3, 0}, ""},
    };
    for (const Case& c : cases) {
        set_current_text("one\ntwo\nthree");
        put_dot(1, 1);
        type_keys(c.keys);
        EXPECT_EQ(dot(), c.dot) << c.keys;
        // An empty message in a row means that the message line is not checked, not that it has to
        // be empty.
        if (*c.message) {
            EXPECT_EQ(message_line(), c.message) << c.keys;
        }
    }
}

TEST_F(Movement, NumericArgumentsReachLineMoves) {
    set_current_text(numbered_lines(30));
    // Each move starts where the last one ended, so the lines add up: 1 + 4 = 5, then 15, 12 and
    // 11.
    type_keys("^U ^N");  // 4
    EXPECT_EQ(dot(), Pos(5, 0));
    type_keys("^U 1 0 ^N");
    EXPECT_EQ(dot(), Pos(15, 0));
    type_keys("ESC 3 ^P");
    EXPECT_EQ(dot(), Pos(12, 0));
    type_keys("^U - ^N");  // -1: up
    EXPECT_EQ(dot(), Pos(11, 0));
    type_keys("ESC - 2 ^F");  // -2: back over the line end
    EXPECT_EQ(dot(), Pos(10, 6));
}

}  // namespace
