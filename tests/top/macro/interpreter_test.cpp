/*
 * Feeds short macro texts to the interpreter and compares what they leave behind: the text of the
 * current buffer, the status, the message line and the interpreter's own bookkeeping. Most texts
 * go through run_macro_text, which refills the buffer "macro" and executes it, while
 * run_macro_line gives a single command line and type_keys goes through key bindings. Within one
 * test the buffers, stored procedures and macro_state carry over from run to run, so the order of
 * the runs matters. Line numbers in expected reports count from 1 in the buffer named between the
 * angle brackets.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/dot_helpers.h"
#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
#include "services/macro/command_line.h"
#include "services/macro/expression.h"
#include "top/macro/interpreter_fixture.h"
#include "services/macro/macro_state.h"
#include "top/macro/procedure_commands.h"
#include "services/macro/variables.h"
#include "text/memory.h"

namespace {

using Interpreter = EditorFixture;

struct Case {
    std::string macro;    // the lines of the buffer run
    std::string text;     // what the current buffer holds afterwards
    // What execute_procedure_buffer returned. A run can end early and still give TRUE, as after
    // !return, so the text has to be checked as well.
    int status;
    std::string message;  // the message line afterwards
};

// Runs the cases in order in one editor. Only the current buffer's text and the message line are
// reset between them; a buffer read through #data keeps its position, so a case that reads it
// affects the cases after it.
void expect_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        set_current_text("");
        int status = run_macro_text(c.macro);
        EXPECT_EQ(current_text(), c.text) << c.macro;
        EXPECT_EQ(status, c.status) << c.macro;
        EXPECT_EQ(message_line(), c.message) << c.macro;
        // These checks hold for failed runs too. A skip level left above 0 would make the next run
        // pass over its lines, a surplus frame would hide the outermost variables, and a count
        // above 0 would mark the buffer as still executing.
        EXPECT_EQ(macro_state.skip_level, 0) << c.macro;
        EXPECT_EQ(macro_state.frames.size(), 1u) << c.macro;
        EXPECT_EQ(find_buffer("macro", false, 0)->exec_count, 0) << c.macro;
    }
}

// The nested cases show how skipping is counted. With TRUE outside and FALSE inside, a is skipped,
// the inner !else lets b in, c follows its !endif, and the outer !else then skips d, which gives
// "bc". An !else met while lines are running starts skipping even without an !if before it.
TEST_F(Interpreter, BranchesLabelsAndComments) {
    expect_cases({
        {"!if FALSE\ninsert-string a\n!else\ninsert-string b\n!endif\n", "b\n", TRUE, ""},
        {"!if TRUE\ninsert-string a\n!else\ninsert-string b\n!endif\n", "a\n", TRUE, ""},
        // An !if inside a skipped branch does not take the outer !else.
        {"!if FALSE\n!if TRUE\ninsert-string a\n!else\ninsert-string b\n!endif\ninsert-string c\n"
         "!else\ninsert-string d\n!endif\n", "d\n", TRUE, ""},
        {"!if TRUE\n!if FALSE\ninsert-string a\n!else\ninsert-string b\n!endif\ninsert-string c\n"
         "!else\ninsert-string d\n!endif\n", "bc\n", TRUE, ""},
        {"!ifx TRUE\ninsert-string a\n!endif\n", "a\n", TRUE, ""},
        {"  \t!if &equal 1 1\n\t  insert-string a\n   !endif\n", "a\n", TRUE, ""},
        {"!else\ninsert-string a\n!endif\ninsert-string b\n", "b\n", TRUE, ""},
        {"; a comment\n\n   \n*label\ninsert-string a\n", "a\n", TRUE, ""},
        // An argument that cannot be had ends the execution, with TRUE.
        {"!if !x\ninsert-string a\n", "", TRUE, ""},
        {"insert-string a\n!return\ninsert-string b\n", "a\n", TRUE, ""},
        {"!if FALSE\n!return\n!endif\ninsert-string a\n", "a\n", TRUE, ""},
        {"!force backward-character\ninsert-string a\n", "a\n", TRUE, ""},
        {"!if FALSE\n!force insert-string a\n!endif\n", "", TRUE, ""},
    });
}

// A label is matched on the characters given to !goto, so "sk" finds "*skip here", indented or
// not. A !goto in a skipped branch does not look for its label, and one that finds none fails at
// its own line.
TEST_F(Interpreter, GotoFindsLabelsBeforeAndAfter) {
    expect_cases({
        {"!goto skip\ninsert-string a\n*skip\ninsert-string b\n", "b\n", TRUE, ""},
        {"!goto sk\ninsert-string a\n  *skip here\ninsert-string b\n", "b\n", TRUE, ""},
        {"!if FALSE\n!goto skip\n!endif\ninsert-string a\n*skip\n", "a\n", TRUE, ""},
        {"insert-string a\n!goto nowhere\ninsert-string b\n", "a\n", FALSE,
         "%%No such label in < macro> at line 2"},
    });
    // Backward: a loop over the lines of a buffer, until its end.
    macro_buffer("data", "1\n2\n3\n");
    // Each pass evaluates #data once and so takes one line: 1, 2 and 3 each add an x, and the
    // fourth read gives "<END>" and jumps to done. Reading #data a second time in the loop would
    // lose lines.
    expect_cases({
        {"*top\n!if &sequal #data \"<END>\"\n!goto done\n!endif\ninsert-string x\n!goto top\n*done\n",
         "xxx\n", TRUE, ""},
    });
}

TEST_F(Interpreter, LoopsWithBreak) {
    // Only the third case reads this buffer. It takes a and b, inserting an x for each, then meets
    // stop and breaks out; c is left unread.
    macro_buffer("data", "a\nb\nstop\nc\n");
    expect_cases({
        {"!while FALSE\ninsert-string a\n!endwhile\ninsert-string b\n", "b\n", TRUE, ""},
        // A loop inside a skipped branch is skipped whole.
        {"!if FALSE\n!while TRUE\ninsert-string a\n!endwhile\n!endif\ninsert-string b\n", "b\n", TRUE, ""},
        // !break inside an !if inside the loop leaves the loop.
        {"!while TRUE\n  !if &sequal #data stop\n    !break\n  !endif\n  insert-string x\n!endwhile\n"
         "insert-string .\n",
         "xx.\n", TRUE, ""},
    });
    // Nested loops: the inner !break leaves only the inner loop.
    macro_buffer("rows", "r\nr\n<END>\n");
    // Refilling the buffer also starts its reading over. The first outer pass takes 1, 2 and stop,
    // giving [xx]; the second goes on from there with 3 and stop, giving [x]. The third read of
    // rows finds its "<END>" line and ends the outer loop.
    macro_buffer("data", "1\n2\nstop\n3\nstop\n");
    expect_cases({
        {"!while &not &sequal #rows \"<END>\"\n"
         "  insert-string [\n"
         "  !while TRUE\n"
         "    !if &sequal #data stop\n"
         "      !break\n"
         "    !endif\n"
         "    insert-string x\n"
         "  !endwhile\n"
         "  insert-string ]\n"
         "!endwhile\n",
         "[xx][x]\n", TRUE, ""},
    });
}

// Loops are paired in a scan before the first line runs, which is why the text stays empty
// although insert-string a comes first. A !while left open is noticed only at the end of the
// buffer, so the report names the line after the last: 3 for a text of two lines.
TEST_F(Interpreter, MalformedLoopsAreRefusedBeforeAnyLineRuns) {
    expect_cases({
        {"insert-string a\n!endwhile\n", "", FALSE, "%%!ENDWHILE with no preceding !WHILE in < macro> at line 2"},
        {"insert-string a\n!break\n", "", FALSE, "%%!BREAK outside of any !WHILE loop in < macro> at line 2"},
        {"!while FALSE\ninsert-string a\n", "", FALSE, "%%!WHILE with no matching !ENDWHILE in < macro> at line 3"},
        {"!while TRUE\n!while TRUE\n!endwhile\n", "", FALSE,
         "%%!WHILE with no matching !ENDWHILE in < macro> at line 4"},
        // The pre-scan skips stored lines; a store-procedure that does not run leaves
        // them to be run, and their loop has no pair.
        {"!if FALSE\nstore-procedure x\n!endif\n!while FALSE\n!endwhile\n!endm\n", "", FALSE,
         "%%Internal While loop error in < macro> at line 4"},
    });
}

TEST_F(Interpreter, FailuresStopAtTheLineAndNameIt) {
    expect_cases({
        {"insert-string a\nbackward-character\n4 backward-character\ninsert-string b\n", "a\n", FALSE,
         "%%Macro Failed in < macro> at line 3"},
        {"insert-string a\n!frobnicate\ninsert-string b\n", "a\n", FALSE, "%%Unknown Directive in < macro> at line 2"},
        {"!e\n", "", FALSE, "%%Unknown Directive in < macro> at line 1"},
        {"insert-string a\nno-such-command\ninsert-string b\n", "a\n", FALSE, "%%Macro Failed in < macro> at line 2"},
    });
    // The failed runs have asked for a pause, which keeps the report on the screen until a key is
    // typed.
    EXPECT_TRUE(core_state.pause_pending);
}

TEST_F(Interpreter, AnExpressionNestedTooDeeplyIsTheReportedCause) {
    std::string deep;
    // Every &add takes the next one as its first operand, so the final 1 lies one level deeper
    // than the limit allows. The missing second operands do not matter, because the depth is
    // exceeded first.
    for (int i = 0; i < MAX_EVALUATION_DEPTH; ++i) deep += "&add ";
    deep += "1";
    // The limit is written out as 200 here while the loop above uses the constant, so a change of
    // MAX_EVALUATION_DEPTH has to be followed in this text.
    const std::string cause = "%%Expression nested too deeply (more than 200 levels)";
    expect_cases({
        {"insert-string a\ninsert-string " + deep + "\ninsert-string b\n", "a\n", FALSE,
         cause + " in < macro> at line 2"},
        // The line that ran the procedure fails for the same cause.
        {"store-procedure deep\ninsert-string " + deep + "\n!endm\ninsert-string c\ndeep\n", "c\n", FALSE,
         cause + " in < macro> at line 5"},
        // A cause passed over by !force is no cause of a later failure.
        {"!force insert-string " + deep + "\nno-such-command\n", "", FALSE, "%%Macro Failed in < macro> at line 2"},
        {"store-procedure forced\n!force insert-string " + deep + "\n!endm\nforced\nno-such-command\n", "",
         FALSE, "%%Macro Failed in < macro> at line 5"},
    });
}

// Uncut, the report would take 20 characters before the name, 120 for the name and 11 after it,
// 151 in all. It is held to 127 by shortening the name to 95 characters and a "$", so the line
// number at the end survives.
TEST_F(Interpreter, ALongBufferNameLeavesTheLineNumberInTheReport) {
    std::string name(120, 'n');
    force_erase_message();
    EXPECT_EQ(execute_procedure_buffer(macro_buffer(name, "no-such-command\n")), FALSE);
    EXPECT_EQ(macro_state.last_report.size(), 127u);
    EXPECT_TRUE(macro_state.last_report.ends_with("$> at line 1")) << macro_state.last_report;
}

TEST_F(Interpreter, TheFailingLineGetsTheCursorOfItsWindows) {
    // The flags are 0 to make this an ordinary visible buffer. It is both the macro and the text
    // its commands move in.
    Buffer* b = macro_buffer("steps", "; first\nbeginning-of-file\nbackward-character\n; after\n", 0);
    ASSERT_EQ(switch_to_buffer(b), TRUE);
    put_dot(4, 3);
    EXPECT_EQ(run_macro_line("execute-buffer steps"), FALSE);
    EXPECT_EQ(dot(), std::make_pair(3, 0));
    EXPECT_EQ(b->dot_line, nth_line(3));
    EXPECT_TRUE(window_state.current_window->flags & WIN_REDRAW);
    EXPECT_EQ(message_line(), "%%Macro Failed in < steps> at line 3");
}

// The command only sets exit_requested, and the run ends with TRUE before b is inserted. Control
// comes back to the caller, which has to look at the flag.
TEST_F(Interpreter, ExitStopsBeforeTheNextLine) {
    EXPECT_EQ(run_macro_text("insert-string a\n1 exit-ozmin\ninsert-string b\n"), TRUE);
    EXPECT_EQ(current_text(), "a\n");
    EXPECT_TRUE(core_state.exit_requested);
}

TEST_F(Interpreter, ReturnSetsRvalForCall) {
    EXPECT_EQ(run_macro_text("store-procedure five\n!return 5\ninsert-string never\n!endm\n"), TRUE);
    // Storing a procedure does not run its !return, so the value is still the initial one.
    EXPECT_EQ(macro_state.rval, "0");
    EXPECT_EQ(run_macro_text("insert-string &call five\n"), TRUE);
    EXPECT_EQ(current_text(), "5\n");
    EXPECT_EQ(macro_state.rval, "5");
    // A !return whose argument fails ends with TRUE and keeps $rval.
    EXPECT_EQ(run_macro_text("!return !x\ninsert-string b\n"), TRUE);
    EXPECT_EQ(macro_state.rval, "5");
    EXPECT_EQ(current_text(), "5\n");
}

TEST_F(Interpreter, StoredProceduresKeepOnlyTheirLinesFromTheFirstCharacter) {
    EXPECT_EQ(run_macro_text("store-procedure p\n"
                  "; a comment\n"
                  "\n"
                  "    insert-string a\n"
                  "\t!if TRUE\n"
                  "  *label\n"
                  "!endm\n"
                  "insert-string b\n"),
              TRUE);
    Buffer* p = find_buffer("[p]", false, 0);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->flags & BF_INVISIBLE);
    EXPECT_EQ(buffer_text(p), "insert-string a\n!if TRUE\n*label\n");
    EXPECT_EQ(p->param_count, 0);
    EXPECT_EQ(current_text(), "b\n");  // the stored lines did not run
    EXPECT_FALSE(macro_state.storing_procedure);
    // An unknown directive is refused while storing too.
    EXPECT_EQ(run_macro_text("store-procedure q\n!nonsense\n!endm\n"), FALSE);
    EXPECT_EQ(message_line(), "%%Unknown Directive in < macro> at line 2");
    // The refused run stopped before its own !endm, so this one closes the storing.
    run_macro_text("!endm\n");
}

TEST_F(Interpreter, StoringGoesOnIntoTheNextExecutionUntilEndm) {
    EXPECT_EQ(run_macro_text("store-procedure p\ninsert-string a\n"), TRUE);
    EXPECT_TRUE(macro_state.storing_procedure);
    Buffer* p = find_buffer("[p]", false, 0);
    // The buffer being stored into cannot be deleted under the interpreter.
    EXPECT_EQ(kill_buffer(p), FALSE);
    EXPECT_EQ(message_line(), "%Can not kill an executing buffer");
    // The run begins in storing mode, so its first line is added to [p]; only what follows !endm
    // is executed.
    EXPECT_EQ(run_macro_text("insert-string b\n!endm\ninsert-string c\n"), TRUE);
    EXPECT_EQ(buffer_text(p), "insert-string a\ninsert-string b\n");
    EXPECT_EQ(current_text(), "c\n");
    // Once !endm has ended the storing, the same buffer can be deleted.
    EXPECT_EQ(kill_buffer(p), TRUE);
}

TEST_F(Interpreter, AStoredLineThatFindsNoMemoryEndsTheRun) {
    EXPECT_EQ(run_macro_text("store-procedure p\n"), TRUE);
    // The buffer is filled here and not through run_macro_text, because append_line needs memory
    // too and would fail before the run began.
    Buffer* b = macro_buffer("macro", "insert-string a\n!endm\ninsert-string b\n");
    force_erase_message();
    memory_fail_next(-1);
    int status = execute_procedure_buffer(b);
    // Memory has to be available again before the checks, which build strings and run another
    // macro.
    memory_fail_next(0);
    EXPECT_EQ(status, FALSE);
    EXPECT_EQ(message_line(), "Out of memory while storing macro in < macro> at line 1");
    EXPECT_EQ(current_text(), "");
    EXPECT_EQ(buffer_text(find_buffer("[p]", false, 0)), "");
    EXPECT_EQ(run_macro_text("!endm\n"), TRUE);
}

// Neither refusal may switch storing on, or the lines of the next run would be swallowed into a
// procedure instead of being executed.
TEST_F(Interpreter, StoreProcedureNeedsACommandLineAndAName) {
    EXPECT_EQ(cmd_store_procedure(FALSE, 1), FALSE);
    EXPECT_FALSE(macro_state.storing_procedure);
    EXPECT_EQ(run_macro_line("store-procedure"), FALSE);
    EXPECT_EQ(message_line(), "Can not create macro");
    EXPECT_FALSE(macro_state.storing_procedure);
}

TEST_F(Interpreter, ParametersAreLocalsOfTheRun) {
    EXPECT_EQ(run_macro_text("store-procedure show %a %b ; the rest is a comment\n"
                  "insert-string &cat %a %b\n"
                  "!endm\n"
                  "show 1 2\n"
                  "insert-string %a\n"),
              TRUE);
    // The 12 comes from the call. After it the frame with %a is gone, and the last line reads an
    // unknown variable, which yields the text ERROR.
    EXPECT_EQ(current_text(), "12ERROR\n");
    Buffer* show = find_buffer("[show]", false, 0);
    EXPECT_EQ(show->param_count, 2);
    EXPECT_EQ(show->params, (std::vector<std::string>{"%a", "%b"}));
    // Redefined without parameters it has none.
    EXPECT_EQ(run_macro_text("store-procedure show\n!endm\n"), TRUE);
    EXPECT_EQ(show->param_count, 0);
    EXPECT_TRUE(show->params.empty());
}

// Both procedures call their first parameter %a. The argument %a in outer's line must give outer's
// y even though inner's own %a is to become x; looked up in inner's frame, it could not give "xy".
TEST_F(Interpreter, ArgumentsAreTakenInTheCallersScope) {
    EXPECT_EQ(run_macro_text("store-procedure inner %a %b\n"
                  "insert-string &cat %a %b\n"
                  "!endm\n"
                  "store-procedure outer %a\n"
                  "inner x %a\n"
                  "!endm\n"
                  "outer y\n"),
              TRUE);
    EXPECT_EQ(current_text(), "xy\n");
}

// The argument fails before the body starts, so nothing is inserted, and neither the frame nor the
// execution count of [p] may stay raised.
TEST_F(Interpreter, AFailingArgumentEndsTheRunWithoutAFrameLeft) {
    EXPECT_EQ(run_macro_text("store-procedure p %a\ninsert-string %a\n!endm\n"), TRUE);
    EXPECT_EQ(run_macro_line("p !x"), FALSE);
    EXPECT_EQ(current_text(), "");
    EXPECT_EQ(macro_state.frames.size(), 1u);
    EXPECT_EQ(find_buffer("[p]", false, 0)->exec_count, 0);
}

TEST_F(Interpreter, RecursionIsBoundedByTheDepthLimit) {
    EXPECT_EQ(run_macro_text("store-procedure down %n\n"
                  "!if &greater %n 0\n"
                  "down &subtract %n 1\n"
                  "!endif\n"
                  "!endm\n"),
              TRUE);
    // The buffer that calls is the first execution, so this reaches the limit.
    std::string deepest = "down " + std::to_string(MAX_EXECUTION_DEPTH - 2) + "\ninsert-string done\n";
    EXPECT_EQ(run_macro_text(deepest), TRUE);
    EXPECT_EQ(current_text(), "done\n");
    EXPECT_EQ(message_line(), "");

    set_current_text("");
    // "down n" runs [down] n + 1 times, for n down to 0, and the calling buffer adds one more.
    // With a limit of L, starting at L - 2 needs exactly L executions, and starting at L - 1 needs
    // L + 1, one too many.
    std::string beyond = "down " + std::to_string(MAX_EXECUTION_DEPTH - 1) + "\ninsert-string done\n";
    EXPECT_EQ(run_macro_text(beyond), FALSE);
    EXPECT_EQ(current_text(), "");
    // The report names the call that went too deep; the executions around it end
    // without reports of their own.
    EXPECT_EQ(message_line(), "%%Procedures nested too deeply in < [down]> at line 2");
    EXPECT_EQ(macro_state.execution_depth, 0);
    // This flag has to be cleared once the outermost execution ends, or reports of later failures
    // would be held back like those of the enclosing executions.
    EXPECT_FALSE(macro_state.unwinding);
    EXPECT_EQ(macro_state.frames.size(), 1u);
    EXPECT_EQ(find_buffer("[down]", false, 0)->exec_count, 0);

    // Without a condition, and through &call (where the nesting of expressions ends
    // it): an error, never a crash.
    EXPECT_EQ(run_macro_text("store-procedure forever\nforever\n!endm\nforever\n"), FALSE);
    EXPECT_EQ(message_line(), "%%Procedures nested too deeply in < [forever]> at line 1");
    EXPECT_EQ(run_macro_text("store-procedure calls\n!return &call calls\n!endm\ninsert-string &call calls\n"), FALSE);
    EXPECT_EQ(current_text(), "");
    EXPECT_EQ(macro_state.execution_depth, 0);
    // Afterwards procedures run as before.
    EXPECT_EQ(run_macro_text("down 3\ninsert-string ok\n"), TRUE);
    EXPECT_EQ(current_text(), "ok\n");
}

TEST_F(Interpreter, HooksRunProcedures) {
    // The pointer stays good for the whole test, since a second macro_buffer call with this name
    // empties and refills the same Buffer.
    Buffer* hook = macro_buffer("[entered]", "insert-string >\n");
    hook_state.bufhook = KeyBinding{0, BIND_PROCEDURE, nullptr, hook};
    Buffer* other = find_buffer("other", true, 0);
    EXPECT_EQ(switch_to_buffer(other), TRUE);
    // The ">" stands in the buffer switched to, so the hook runs after the switch has taken
    // effect.
    EXPECT_EQ(current_text(), ">\n");
    // A hook that switches buffers runs itself again, until the depth limit ends it.
    macro_buffer("[entered]", "select-buffer main\n");
    force_erase_message();
    switch_to_buffer(other);
    EXPECT_EQ(message_line(), "%%Procedures nested too deeply in < [entered]> at line 1");
    EXPECT_EQ(macro_state.execution_depth, 0);
    EXPECT_EQ(hook->exec_count, 0);
}

// The rows build on each other: a count of 3 adds three x to the first, a count of 0 succeeds
// without running the procedure, and an unknown name leaves the text alone.
TEST_F(Interpreter, ExecuteProcedureRunsByNameAndCount) {
    EXPECT_EQ(run_macro_text("store-procedure x\ninsert-string x\n!endm\n"), TRUE);
    struct Row {
        const char* line;
        int status;
        const char* text;
    };
    const Row rows[] = {
        {"execute-procedure x", TRUE, "x\n"},
        {"3 run x", TRUE, "xxxx\n"},
        {"0 run x", TRUE, "xxxx\n"},
        {"run nosuch", FALSE, "xxxx\n"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(run_macro_line(r.line), r.status) << r.line;
        EXPECT_EQ(current_text(), r.text) << r.line;
    }
    EXPECT_EQ(message_line(), "No such procedure");
    // By name on a command line, with a count: it stops at the first failure.
    EXPECT_EQ(run_macro_text("store-procedure back\nbackward-character\n!endm\n"), TRUE);
    // The dot stands after the four x, so four runs succeed and the fifth fails at the start of
    // the line; the other four are not tried.
    EXPECT_EQ(run_macro_line("9 back"), FALSE);
    EXPECT_EQ(dot(), std::make_pair(1, 0));
    EXPECT_EQ(message_line(), "%%Macro Failed in < [back]> at line 1");
}

TEST_F(Interpreter, ExecuteBufferRunsTheNamedOrCurrentBuffer) {
    macro_buffer("lines", "insert-string a\n", 0);
    EXPECT_EQ(run_macro_line("2 execute-buffer lines"), TRUE);
    EXPECT_EQ(current_text(), "aa\n");
    // An unknown buffer gives ABORT, unlike the unknown procedure above, which gives FALSE.
    EXPECT_EQ(run_macro_line("execute-buffer nosuch"), ABORT);
}

}  // namespace

namespace {

// A procedure bound to A-S; the keys typed after it.
void run_bound(std::string_view procedure, std::string_view keys) {
    Buffer* b = macro_buffer("[spin]", procedure);
    add_binding(parse_key_name("A-S"), BIND_PROCEDURE, nullptr, b);
    // Has to come before type_keys, so that the keys behind A-S count as waiting input that a
    // running macro can notice.
    count_script_as_type_ahead();
    type_keys(std::string("A-S ") + std::string(keys));
}

TEST_F(Interpreter, TheAbortKeyStopsEndlessLoops) {
    // The two texts go back by different directives, !endwhile and !goto, and the abort key has to
    // be noticed on both ways.
    for (const char* endless : {"!while TRUE\n!endwhile\n", "*top\ninsert-string \"\"\n!goto top\n"}) {
        // Each text gets a fresh editor, so the aborted run and its pending pause do not reach
        // into the next pass.
        start({});
        run_bound(endless, "^G");
        EXPECT_TRUE(message_line().starts_with("[Macro aborted] in < [spin]> at line ")) << message_line();
        EXPECT_TRUE(message_line().ends_with("--- Press any key to Continue ---")) << message_line();
        EXPECT_EQ(macro_state.execution_depth, 0);
        EXPECT_EQ(find_buffer("[spin]", false, 0)->exec_count, 0);
    }
}

TEST_F(Interpreter, TheAbortKeyStopsAHugeCountOfRuns) {
    run_bound("insert-string x\n", "ESC 9 9 9 9 9 9 9 A-S ^G");
    // Seven nines ask for 9999999 runs of one x each, so a shorter text proves that the count was
    // cut off. The procedure has no loop of its own, so the key must be noticed between runs as
    // well.
    EXPECT_LT(current_text().size(), 9999999u);
    EXPECT_TRUE(message_line().starts_with("[Macro aborted] in < [spin]> at line 1")) << message_line();
}

TEST_F(Interpreter, KeysTypedWhileAMacroRunsAreKept) {
    std::string data;
    // Gives the loop 3000 passes, one line read in each, so the macro is busy long enough to look
    // at the waiting keys.
    for (int i = 0; i < 3000; ++i) data += "line\n";
    macro_buffer("data", data);
    run_bound("!while &not &sequal #data \"<END>\"\n!endwhile\ninsert-string done\n", "x y");
    // Looking for the abort key must not use up other keys: x and y are inserted after the macro's
    // own text, in the order typed.
    EXPECT_EQ(current_text(), "donexy\n");
}

}  // namespace
