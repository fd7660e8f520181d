/*
 * Checks the macro commands that set, declare, display and list variables. Lines go through
 * run_macro_line as a macro would run them, while the prompting form is tested by feeding keys and
 * calling cmd_set directly. Results are read from the variable itself, from the editor state
 * behind a "$" name, or from the message line. User variables live in a stack of frames: the first
 * is global, and a procedure's frame on top of it hides names below until it is popped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/editing/columns.h"
#include "services/core/bindings.h"
#include "display/display.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "commands/macro/variable_commands.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class VariableCommandsTest : public EditorFixture {
protected:
    // The base fixture comes first, since the popup flag and the message line set here belong to
    // the editor it prepares.
    void SetUp() override {
        EditorFixture::SetUp();
        message_state.popflag = false;
        force_erase_message();
    }
    std::string value(std::string_view name) { return std::string(user_variable_value(name)); }
    // Runs a line and answers its status and the message it left.
    std::pair<int, std::string> run(std::string_view line) {
        // Erasing first makes sure that the message answered comes from this line. A line that
        // says nothing answers "" and not the text of an earlier failure.
        force_erase_message();
        int status = run_macro_line(line);
        return {status, message_line()};
    }
};

std::vector<std::string> lines_of(const Buffer* b) {
    // Each line is copied into a string of its own, so the result stays valid when the buffer is
    // changed later.
    std::vector<std::string> out;
    for (const Line* l = b->header_line->next; l != b->header_line; l = l->next) out.emplace_back(l->view());
    return out;
}

TEST_F(VariableCommandsTest, SetTakesTheNameAsItStandsAndTheValueEvaluated) {
    struct Case {
        const char* line;
        const char* variable;
        const char* value;
        int status;
    };
    // The rows run in order in the same editor and build on each other: %b is 6 because the first
    // row left 5 in %a.
    const Case cases[] = {
        {"set %a 5", "a", "5", TRUE},
        {"set %b &add %a 1", "b", "6", TRUE},
        {"set %c \"two words\"", "c", "two words", TRUE},
        {"set %d a~tb~\"c", "d", "a\tb\"c", TRUE},
        {"set %e", "e", "", TRUE},                // the missing value is the empty text
        {"3 set %f", "f", "3", TRUE},             // a count is the value: nothing asked
        {"-2 set %g", "g", "ERROR", FALSE},       // "-2" is a literal: no such command
        {"set %h ERROR", "h", "ERROR", FALSE},    // stored, but the answer is FALSE
        {"set %i !if", "i", "ERROR", FALSE},      // a failing argument: nothing set
        {"set %j %nosuch", "j", "ERROR", FALSE},
        {"set %k $fillcol", "k", "72", TRUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_macro_line(c.line), c.status) << c.line;
        // Reading a variable that does not exist also gives "ERROR". For %g, %i and %j it
        // therefore means that nothing was set, while %h really holds that text.
        EXPECT_EQ(value(c.variable), c.value) << c.line;
    }
    // The status of a line that ran set is $status, also when it is FALSE.
    run_macro_line("set %h ERROR");
    EXPECT_EQ(macro_state.status, FALSE);
}

TEST_F(VariableCommandsTest, SetReachesEditorVariablesByTheirRules) {
    EXPECT_EQ(run_macro_line("set $fillcol 60"), TRUE);
    EXPECT_EQ(word_state.fillcol, 60);
    // Setting $version succeeds but has no effect: the next lines read it back through %v and
    // still find "4.00".
    EXPECT_EQ(run_macro_line("set $version 9"), TRUE);
    EXPECT_EQ(run_macro_line("set %v $version"), TRUE);
    EXPECT_EQ(value("v"), "4.00");
    // A tab width of -1 is not reported as an error, yet the width in use afterwards is 8.
    EXPECT_EQ(run_macro_line("set $hardtab -1"), TRUE);
    EXPECT_EQ(text_state.hardtab, 8);
    EXPECT_EQ(run_macro_line("12 set $hilight"), TRUE);
    EXPECT_EQ(display_state.hilight, 12);
    // Names are matched with their case and need their "$" or "%". A missing name is reported as
    // the empty one.
    EXPECT_EQ(run("set $FILLCOL 1"), std::make_pair(FALSE, std::string("%No such variable as '$FILLCOL'")));
    EXPECT_EQ(run("set"), std::make_pair(FALSE, std::string("%No such variable as ''")));
    EXPECT_EQ(run("set nosuch 1"), std::make_pair(FALSE, std::string("%No such variable as 'nosuch'")));
    // None of the refused lines may have touched the 60 set at the top.
    EXPECT_EQ(word_state.fillcol, 60);
}

TEST_F(VariableCommandsTest, NamesLongerThanSixteenCharactersAreCut) {
    EXPECT_EQ(run_macro_line("set %abcdefghijklmnopqrstuvwxyz 1"), TRUE);
    // Only "a" to "p" of the 26 letters are kept.
    EXPECT_EQ(value("abcdefghijklmnop"), "1");  // 16 characters after the "%", as reading keeps
    // The value is cut as well: of 500 characters the first 127 remain, the length of one token.
    const std::string long_value(500, 'v');
    EXPECT_EQ(run_macro_line("set %long " + long_value), TRUE);
    EXPECT_EQ(value("long"), std::string(127, 'v'));
}

TEST_F(VariableCommandsTest, ADeepValueIsRefusedAndSetsNothing) {
    // Functions nest over tokens without bound; "@" and "#" nest within one token,
    // which holds 127 characters.
    for (const char* call : {"&add ", "&ind "}) {
        std::string deep;
        // With 20000 calls in a row the evaluator has to stop at its limit of 200 levels and say
        // so, instead of recursing until the stack runs out.
        for (int i = 0; i < 20000; ++i) deep += call;
        EXPECT_EQ(run("set %deep " + deep + "1"),
                  std::make_pair(FALSE, std::string("%Expression nested too deeply (more than 200 levels)")))
            << call;
        EXPECT_EQ(value("deep"), "ERROR") << call;
    }
    // A refused expression must not leave its depth counted, or this plain value would be refused
    // too.
    EXPECT_EQ(run_macro_line("set %deep 1"), TRUE);
}

TEST_F(VariableCommandsTest, IndirectNamesAreTheValueOfTheNextToken) {
    // %v holds the name "%w" as text. Setting through &ind %v therefore stores 3 in %w and leaves
    // %v alone, and the longer spelling &indirect then makes it 3 + 1 = 4.
    run_macro_line("set %v \"%w\"");
    EXPECT_EQ(run_macro_line("set &ind %v 3"), TRUE);
    EXPECT_EQ(value("w"), "3");
    EXPECT_EQ(run_macro_line("set &indirect %v &add %w 1"), TRUE);
    EXPECT_EQ(value("w"), "4");
    // With no token after &ind the name comes out empty, which is reported like a missing one.
    EXPECT_EQ(run("set &ind"), std::make_pair(FALSE, std::string("%No such variable as ''")));
}

TEST_F(VariableCommandsTest, LocalHidesAGlobalUntilTheFrameEndsAndGlobalResetsTheNearest) {
    run_macro_line("set %x global");
    // The frame gets room for two locals and has no procedure buffer, which is enough for looking
    // names up.
    push_variable_frame(nullptr, 2);
    EXPECT_EQ(run_macro_line("local %x"), TRUE);
    EXPECT_EQ(value("x"), "");
    run_macro_line("set %x inner");
    EXPECT_EQ(value("x"), "inner");
    EXPECT_EQ(run_macro_line("global %x"), TRUE);  // the nearest %x: the local one
    EXPECT_EQ(value("x"), "");
    // Frame 0 is the global one. Its %x must have kept its value through the local set and the
    // reset.
    EXPECT_EQ(macro_state.frames[0].slots[0].value, "global");
    // The frame has two slots: a third local finds it full.
    EXPECT_EQ(run_macro_line("local %y"), TRUE);
    // %x and %y have taken both slots, so %z is refused with the message for an unknown name.
    EXPECT_EQ(run("local %z"), std::make_pair(FALSE, std::string("%No such variable as '%z'")));
    pop_variable_frame();
    EXPECT_EQ(value("x"), "global");
    // Outside a procedure local declares a global.
    EXPECT_EQ(run_macro_line("local %z"), TRUE);
    // No procedure frame is left on the stack, so %z must have gone into the global frame and not
    // into a new one.
    EXPECT_EQ(macro_state.frames.size(), 1u);
    EXPECT_EQ(value("z"), "");
}

TEST_F(VariableCommandsTest, DisplayShowsTheValueEvenWhileMessagesAreOff) {
    run_macro_line("set %a 5");
    EXPECT_EQ(run("display %a"), std::make_pair(TRUE, std::string("%a = 5")));
    // With messages off, an ordinary message would not appear. The value was asked for, so it has
    // to.
    message_state.discmd = false;
    EXPECT_EQ(run("display $fillcol"), std::make_pair(TRUE, std::string("$fillcol = 72")));
    message_state.discmd = true;
    EXPECT_EQ(run("display %nosuch"), std::make_pair(FALSE, std::string("%No such variable as '%nosuch'")));
    run_macro_line("global %declared");
    // A declared variable without a value is known and answers TRUE, with nothing after the equals
    // sign. An unknown name answers FALSE.
    EXPECT_EQ(run("display %declared"), std::make_pair(TRUE, std::string("%declared =")));
}

TEST_F(VariableCommandsTest, TheDebugTraceWaitsForAKeyAndTheAbortKeyStopsTheMacro) {
    macro_state.debug = true;
    // The key has to be queued before the line runs, because the trace waits for it inside the
    // command. keys_used_up below proves that it was taken.
    feed_keys("x");
    EXPECT_EQ(run_macro_line("set %a 1"), TRUE);
    EXPECT_EQ(message_line(), "(((%a <- 1)))");
    EXPECT_TRUE(keys_used_up());
    feed_keys("^G");
    EXPECT_EQ(run_macro_line("global %b"), FALSE);
    EXPECT_EQ(message_line(), "[Macro aborted]");
    // %track is not traced.
    feed_keys("");
    EXPECT_EQ(run_macro_line("set %track 2"), TRUE);
    EXPECT_EQ(value("track"), "2");
}

TEST_F(VariableCommandsTest, TypedNamesAndValues) {
    // Interactively an empty value is valid; an aborted one changes nothing.
    feed_keys("'%t' RET 'typed' RET");
    EXPECT_EQ(cmd_set(FALSE, 1), TRUE);
    EXPECT_EQ(value("t"), "typed");
    feed_keys("'%t' RET RET");
    EXPECT_EQ(cmd_set(FALSE, 1), TRUE);
    EXPECT_EQ(value("t"), "");
    // Giving up at the value prompt, after the name was accepted, must not create %u, so reading
    // it still gives "ERROR".
    feed_keys("'%u' RET ^G");
    EXPECT_EQ(cmd_set(FALSE, 1), ABORT);
    EXPECT_EQ(value("u"), "ERROR");
    feed_keys("^G");
    EXPECT_EQ(cmd_set(FALSE, 1), ABORT);
    // Only a name is queued: with a count, the count itself is the value and the second prompt is
    // skipped.
    feed_keys("'%t' RET");
    EXPECT_EQ(cmd_set(TRUE, 42), TRUE);
    EXPECT_EQ(value("t"), "42");
}

TEST_F(VariableCommandsTest, DescribeVariablesListsEditorVariablesThenEveryFrame) {
    run_macro_line("set %a 1");
    run_macro_line("set %fourteen_chars x");
    Buffer* proc = find_buffer("[proc]", true, BF_INVISIBLE);
    proc->params = {"first", "second"};
    // The frame has two slots but only %p is declared, so the listing may show one variable for it
    // and no line for the free slot.
    push_variable_frame(proc, 2);
    run_macro_line("local %p");
    ASSERT_EQ(run_macro_line("describe-variables"), TRUE);
    // The frame is popped only after the listing was made, otherwise its section would be missing.
    pop_variable_frame();

    Buffer* list = find_buffer("Variable list", false, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->flags & BF_INVISIBLE);
    std::vector<std::string> lines = lines_of(list);
    // 92 editor variables are followed by seven lines: an empty one, the procedure's heading, %p,
    // another empty one, the global heading, %a and %fourteen_chars.
    ASSERT_EQ(lines.size(), 92u + 7u);
    EXPECT_EQ(lines[0], "$abbell       FALSE");
    EXPECT_EQ(lines[27], "$fillcol      72");
    EXPECT_EQ(lines[91], "$ypos         0");
    EXPECT_EQ(lines[92], "");
    EXPECT_EQ(lines[93], "----- Defined in [proc](first, second) -----");
    EXPECT_EQ(lines[94], "%p            ");
    EXPECT_EQ(lines[95], "");
    EXPECT_EQ(lines[96], "----- Global User Variables -----");
    EXPECT_EQ(lines[97], "%a            1");
    // Names are padded to 14 columns. With its "%" this one has 15 characters, so the value
    // follows without a blank.
    EXPECT_EQ(lines[98], "%fourteen_charsx");
    EXPECT_EQ(message_line(), "");
}

}  // namespace
