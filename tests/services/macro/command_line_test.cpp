/*
 * Drives whole macro lines through run_macro_line in a live editor fixture and compares the
 * status, text, dot and message with fixed expectations. A line may open with a count; the next
 * token names the command or procedure, which takes its answers from the tokens left. Lines can
 * nest, so RunningLine, next_argument and next_raw_token are also tested directly against the
 * shared macro_state. The second fixture covers commands that run others by name or as a line,
 * with answers coming from the line, from fed keys or, past the line's end, as empty text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "services/core/bindings.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "text/line.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class MacroCommandLineTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        set_current_text("abcdefghij\nsecond\n");
        force_erase_message();
    }
    int dot_offset() const { return window_state.current_window->dot_offset; }
    // The name is passed with its leading sign, as in "%n", while user_variable_value further down
    // is asked without it, as in "runs".
    void set(std::string name, std::string_view value) {
        assign_variable(find_variable(name, SCOPE_GLOBAL), value);
    }
};

TEST_F(MacroCommandLineTest, CountsComeFromNumbersVariablesAndFunctions) {
    struct Case {
        const char* line;
        int offset;
    };
    set("%n", "3");
    // A function used as the count takes its arguments first: in "&add 1 1 forward-character" the
    // two 1s go to &add, the sum 2 becomes the count, and the next token is the command name.
    const Case cases[] = {
        {"forward-character", 1},
        {"3 forward-character", 3},
        {"%n forward-character", 3},
        {"&add 1 1 forward-character", 2},
        {"   4\tforward-character", 4},
        {"0 forward-character", 0},
    };
    for (const Case& c : cases) {
        // Each offset is counted from 0; without this reset the moves would add up, and the second
        // case would end at 4 instead of 3.
        window_state.current_window->dot_offset = 0;
        EXPECT_EQ(run_macro_line(c.line), TRUE) << c.line;
        EXPECT_EQ(dot_offset(), c.offset) << c.line;
    }
    EXPECT_FALSE(macro_state.line_running);
    EXPECT_FALSE(macro_state.cmdline_active);
}

TEST_F(MacroCommandLineTest, CommandsTakeTheirArgumentsFromTheLine) {
    // The tokenizer turns ~n into a carriage return, and inserting it breaks the line, so the text
    // gains a line "a b".
    EXPECT_EQ(run_macro_line("insert-string \"a b~n\""), TRUE);
    EXPECT_EQ(current_text(), "a b\nabcdefghij\nsecond\n");
    set("%t", "XY");
    // &cat joins XY and z into one argument, and the count 2 inserts that XYz twice at the dot,
    // which the first insertion left before "abcdefghij".
    EXPECT_EQ(run_macro_line("2 insert-string &cat %t z"), TRUE);
    EXPECT_EQ(current_text(), "a b\nXYzXYzabcdefghij\nsecond\n");
}

TEST_F(MacroCommandLineTest, UnknownNamesFailWithoutChangingStatus) {
    EXPECT_EQ(run_macro_line("backward-character"), FALSE);  // at the buffer's start
    EXPECT_EQ(macro_state.status, FALSE);
    // Sets the status to TRUE first, so that the loop below can tell a status left alone from one
    // overwritten with FALSE.
    EXPECT_EQ(run_macro_line("forward-character"), TRUE);
    EXPECT_EQ(macro_state.status, TRUE);
    // A value that begins with "-" is a literal, so it is taken as the name.
    for (const char* line : {"no-such-command", "-5 forward-character", "&negate 1 forward-character", "", "3"}) {
        force_erase_message();
        EXPECT_EQ(run_macro_line(line), FALSE) << line;
        EXPECT_EQ(message_line(), "[No such function]") << line;
        EXPECT_EQ(macro_state.status, TRUE) << line;
    }
}

TEST_F(MacroCommandLineTest, AFailedTokenEndsTheLine) {
    // A directive token such as !if has no value, so the line fails while reading it, before a
    // name is looked up. In the next line the count 3 is read and the name token fails the same
    // way.
    EXPECT_EQ(run_macro_line("!if forward-character"), FALSE);
    EXPECT_EQ(run_macro_line("3 !x"), FALSE);
    EXPECT_EQ(dot_offset(), 0);
    // The empty message tells this failure from an unknown name, which would say "[No such
    // function]".
    EXPECT_EQ(message_line(), "");
}

TEST_F(MacroCommandLineTest, SkippedLinesDoNothing) {
    // With a skip level above zero a line returns TRUE before its name is looked up, which is why
    // even the unknown command below succeeds.
    macro_state.skip_level = 1;
    EXPECT_EQ(run_macro_line("3 forward-character"), TRUE);
    EXPECT_EQ(run_macro_line("no-such-command"), TRUE);
    EXPECT_EQ(dot_offset(), 0);
}

// A procedure run by the interpreter the editor is wired to.
TEST_F(MacroCommandLineTest, ProceduresRunCountTimesUntilOneFails) {
    // A procedure is a buffer whose name is in square brackets; the line calls it without them.
    find_buffer("[proc]", true, BF_INVISIBLE);
    EXPECT_EQ(run_macro_line("proc"), TRUE);  // an empty procedure runs to its end
    EXPECT_EQ(message_line(), "");

    // Each run counts itself and runs a line of its own; the calling line is intact
    // afterwards.
    Buffer* step = find_buffer("[step]", true, BF_INVISIBLE);
    // The counter goes up before the move, so a run whose forward-character fails is counted too.
    ASSERT_EQ(append_line(step, "set %runs &add %runs 1"), TRUE);
    ASSERT_EQ(append_line(step, "forward-character"), TRUE);
    struct Case {
        const char* line;
        bool at_end;  // the dot starts one character before the end, not at the start
        int status;
        const char* runs;
    };
    // In the last case the first run moves onto the end and succeeds; the second raises %runs to 2
    // and then fails to move, which ends the repetition.
    const Case cases[] = {
        {"step", false, TRUE, "1"}, {"2 step", false, TRUE, "2"}, {"0 step", false, TRUE, "0"},
        {"3 step", true, FALSE, "2"},  // the second run fails at the end: no third
    };
    for (const Case& c : cases) {
        set_current_text("abcdefghij\nsecond\n");
        if (c.at_end) run_macro_line("end-of-file");
        if (c.at_end) run_macro_line("backward-character");
        set("%runs", "0");
        EXPECT_EQ(run_macro_line(c.line), c.status) << c.line;
        EXPECT_EQ(user_variable_value("runs"), c.runs) << c.line;
    }
    // Reads what the last case left behind, so the failing case has to stay at the end of the
    // table.
    EXPECT_EQ(macro_state.status, FALSE);
}

TEST_F(MacroCommandLineTest, NestedLinesLeaveTheOuterLineWhereItWas) {
    // Makes this text the running line for the rest of the test. The nested run_macro_line below
    // reads from its own line and has to put this one back at the same position, so that "second"
    // comes next.
    RunningLine outer("first second");
    std::string value;
    ASSERT_EQ(next_argument(value, 127), TRUE);
    EXPECT_EQ(value, "first");
    EXPECT_EQ(run_macro_line("2 forward-character"), TRUE);
    ASSERT_EQ(next_argument(value, 127), TRUE);
    EXPECT_EQ(value, "second");
    ASSERT_EQ(next_argument(value, 127), TRUE);  // past the end: the empty text
    EXPECT_EQ(value, "");
    ASSERT_EQ(next_raw_token(value, 17), TRUE);
    EXPECT_EQ(value, "");
}

TEST_F(MacroCommandLineTest, ArgumentsAreCutToTheRoomAsked) {
    // Both long arguments exceed the room given to them: 200 characters against 127, and a joined
    // 200 against 10.
    const std::string text =
        std::string(200, 'a') + " %v &cat " + std::string(100, 'b') + " " + std::string(100, 'c');
    RunningLine line(text);
    std::string value;
    ASSERT_EQ(next_argument(value, 127), TRUE);
    EXPECT_EQ(value, std::string(127, 'a'));
    ASSERT_EQ(next_raw_token(value, 17), TRUE);  // names are not evaluated
    EXPECT_EQ(value, "%v");
    // The cut applies to the finished value: &cat reads both of its arguments, and the first ten
    // characters of the result remain.
    ASSERT_EQ(next_argument(value, 10), TRUE);
    EXPECT_EQ(value, std::string(10, 'b'));
}

TEST_F(MacroCommandLineTest, QueuedArgumentsStandInWhileNoLineRuns) {
    // No RunningLine exists here, so both readers take from the front of this queue, one entry for
    // each call.
    macro_state.arguments = {"&add 1 2", "x"};
    std::string value;
    ASSERT_EQ(next_argument(value, 127), TRUE);
    EXPECT_EQ(value, "&add 1 2");  // queued values are taken as they are
    ASSERT_EQ(next_raw_token(value, 17), TRUE);
    EXPECT_EQ(value, "x");
    // An empty queue fails, unlike a running line past its end, which succeeds with the empty
    // text.
    EXPECT_EQ(next_argument(value, 127), FALSE);
    EXPECT_EQ(next_raw_token(value, 17), FALSE);
}

}  // namespace

namespace {

class NamedCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        set_current_text("abcdefghij\nsecond\n");
        message_state.popflag = false;
        force_erase_message();
    }
    int dot_offset() const { return window_state.current_window->dot_offset; }
    // Clears the message before the line runs, so the returned message cannot be left over from an
    // earlier line.
    std::pair<int, std::string> run(std::string_view line) {
        force_erase_message();
        int status = run_macro_line(line);
        return {status, message_line()};
    }
};

TEST_F(NamedCommandsTest, ExecuteNamedCommandFromALineNamesACommandAndPassesTheCount) {
    EXPECT_EQ(run_macro_line("execute-named-command forward-character"), TRUE);
    EXPECT_EQ(dot_offset(), 1);
    // The name is an evaluated argument, built here by &cat, and the count 3 goes to the named
    // command: the dot moves from 1 to 4.
    EXPECT_EQ(run_macro_line("3 execute-named-command &cat forward- character"), TRUE);
    EXPECT_EQ(dot_offset(), 4);

    find_buffer("[proc]", true, BF_INVISIBLE);
    using Result = std::pair<int, std::string>;
    EXPECT_EQ(run("execute-named-command no-such"), Result(FALSE, "[No such function]"));
    EXPECT_EQ(run("execute-named-command proc"), Result(FALSE, "[No such function]"));  // no procedures
    EXPECT_EQ(run("execute-named-command %unset"), Result(FALSE, ""));                  // ERROR: silent
    EXPECT_EQ(run("execute-named-command !if"), Result(FALSE, ""));
    EXPECT_EQ(dot_offset(), 4);
}

TEST_F(NamedCommandsTest, TheNamedCommandAsksTheUserNotTheLine) {
    // The named insert-string takes its text from these keys, with ESC ending the reply, although
    // "from-the-line" is still unread on the line.
    feed_keys("'typed' ESC");
    EXPECT_EQ(run_macro_line("execute-named-command insert-string from-the-line"), TRUE);
    EXPECT_TRUE(keys_used_up());
    EXPECT_EQ(current_text(), "typedabcdefghij\nsecond\n");
    EXPECT_FALSE(macro_state.cmdline_active);
}

TEST_F(NamedCommandsTest, TypedNamesComplete) {
    // "forward-c" names one command: a space completes it and runs it at once.
    feed_keys("'forward-c' SPC");
    EXPECT_EQ(cmd_execute_named_command(TRUE, 2), TRUE);
    EXPECT_EQ(dot_offset(), 2);
    feed_keys("'nothing-like-this' RET");
    EXPECT_EQ(cmd_execute_named_command(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[No such function]");
    // Aborting says so, and only that.
    feed_keys("'forw' ^G");
    // ^G gives ABORT, distinct from the FALSE of an unknown name.
    EXPECT_EQ(cmd_execute_named_command(FALSE, 1), ABORT);
    EXPECT_EQ(message_line(), "[Aborted]");
}

TEST_F(NamedCommandsTest, ExecuteCommandLineRunsTheReplyAsALine) {
    // Called directly, with no line running, the command prompts for its line; the count 2 inside
    // the reply is what moves the dot.
    feed_keys("'2 forward-character' RET");
    EXPECT_EQ(cmd_execute_command_line(FALSE, 1), TRUE);
    EXPECT_EQ(dot_offset(), 2);
    EXPECT_EQ(macro_state.status, TRUE);
    // From a line the reply is the next token; its own line runs inside, and the
    // outer line goes on after it.
    EXPECT_EQ(run_macro_line("execute-command-line \"set %a &add 1 2\""), TRUE);
    EXPECT_EQ(user_variable_value("a"), "3");
    // A line typed at the prompt runs even inside a skipped branch.
    macro_state.skip_level = 1;
    feed_keys("'forward-character' RET");
    EXPECT_EQ(cmd_execute_command_line(FALSE, 1), TRUE);
    // The typed line ran because the skip level was reset, and it stays at 0 afterwards.
    EXPECT_EQ(macro_state.skip_level, 0);
    EXPECT_EQ(dot_offset(), 3);
    feed_keys("^G");
    EXPECT_EQ(cmd_execute_command_line(FALSE, 1), ABORT);
    feed_keys("RET");
    EXPECT_EQ(cmd_execute_command_line(FALSE, 1), FALSE);
}

// A command asking more than the line holds gets the empty text for each missing
// answer, and fails with its own message where that names nothing.
TEST_F(NamedCommandsTest, MissingArgumentsAreEmpty) {
    struct Case {
        const char* line;
        int status;
        const char* message;
    };
    // Commands that check several answers fail at the first bad one: bind-to-key alone stops at
    // the function name, and with a valid name it stops at the key. The last two succeed because
    // empty text is a valid value to insert or assign.
    const Case cases[] = {
        {"set", FALSE, "%No such variable as ''"},
        {"display", FALSE, "%No such variable as ''"},
        {"execute-named-command", FALSE, "[No such function]"},
        {"execute-command-line", FALSE, "[No such function]"},  // the empty line
        {"goto-line", FALSE, ""},
        {"bind-to-key", FALSE, "[No such function]"},
        {"bind-to-key forward-character", FALSE, "[Missing key name]"},
        {"unbind-key", FALSE, "[Missing key name]"},
        {"describe-key", FALSE, "[Missing key name]"},
        {"add-mode", FALSE, "No such mode!"},
        {"select-buffer", ABORT, ""},
        {"insert-string", TRUE, ""},
        {"set %v", TRUE, ""},
    };
    // Taken before the loop, so that the bind and unbind cases can be shown to change no binding.
    const int bindings = binding_count();
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), std::make_pair(c.status, std::string(c.message))) << c.line;
        EXPECT_EQ(current_text(), "abcdefghij\nsecond\n") << c.line;
        EXPECT_EQ(binding_count(), bindings) << c.line;
        EXPECT_FALSE(macro_state.line_running) << c.line;
    }
}

}  // namespace
