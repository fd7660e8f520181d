/*
 * Steps macro procedures through the debugger by typed keys and checks what the keys leave in the
 * buffer, on the message line and in $debug. The helper check runs one row in a fresh editor: it
 * loads the procedures, binds the first to A-T and types A-T followed by the row's keys, which the
 * debugger reads while the procedure is running.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ground/keys.h"
#include "display/drivers/memory_terminal.h"
#include "top/macro/interpreter_fixture.h"
#include "services/macro/macro_state.h"

namespace {

struct Row {
    const char* keys;     // typed after the key that runs the procedure
    const char* text;     // the current buffer afterwards
    const char* message;  // the message line afterwards (nullptr: not looked at)
    bool debug = true;    // $debug afterwards
};

// Procedures bound to A-T, run with $debug TRUE.
class Debugger : public EditorFixture {
protected:
    void check(std::initializer_list<std::pair<const char*, const char*>> procedures, const Row& row) {
        start({});
        for (const auto& [name, text] : procedures) macro_buffer(name, text);
        add_binding(parse_key_name("A-T"), BIND_PROCEDURE, nullptr, find_buffer(procedures.begin()->first, false, 0));
        // Set after start, since a fresh editor has $debug off.
        macro_state.debug = true;
        type_keys(std::string("A-T ") + row.keys);
        EXPECT_EQ(current_text(), row.text) << row.keys;
        if (row.message) {
            EXPECT_EQ(message_line(), row.message) << row.keys;
        }
        EXPECT_EQ(macro_state.debug, row.debug) << row.keys;
    }
};

// The indent of the second line does not appear in the debugger's display: the rows below expect
// the line without its leading blanks.
const std::pair<const char*, const char*> two{"[two]", "insert-string a\n  insert-string b\n"};

TEST_F(Debugger, EachLineIsShownBeforeItRuns) {
    const Row rows[] = {
        {"", "", "<<<[two]:insert-string a>>>"},
        {"SPC", "a\n", "<<<[two]:insert-string b>>>"},
        {"SPC SPC", "ab\n", nullptr},
        {"?", "", "(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug"},
        {"? SPC", "a\n", "<<<[two]:insert-string b>>>"},
        {"MSa SPC", "a\n", "<<<[two]:insert-string b>>>"},  // mouse keys are ignored
        // The meta prefix turns the debugger off for the rest of the macro.
        {"ESC", "ab\n", nullptr, false},
        {"SPC ^G", "a\n", "[Macro aborted] in < [two]> at line 2 --- Press any key to Continue ---"},
    };
    for (const Row& r : rows) check({two}, r);
}

TEST_F(Debugger, AnUnknownKeyBeeps) {
    check({two}, {"q", "", "<<<[two]:insert-string a>>>"});
    EXPECT_EQ(memory_terminal.beeps, 1);
}

TEST_F(Debugger, StepOverRunsACalledProcedureWithoutTrace) {
    const std::pair<const char*, const char*> outer{"[outer]", "insert-string a\ninner\ninsert-string c\n"};
    const std::pair<const char*, const char*> inner{"[inner]", "insert-string b\n"};
    // SPC SPC steps into inner and stops at its line; s runs inner as a whole, so b is already in
    // the buffer at the next stop, back in outer.
    check({outer, inner}, {"SPC SPC", "a\n", "<<<[inner]:insert-string b>>>"});
    check({outer, inner}, {"SPC s", "ab\n", "<<<[outer]:insert-string c>>>"});
    check({outer, inner}, {"SPC s SPC", "abc\n", nullptr});
}

TEST_F(Debugger, SkippedAndStoredLinesAreNotShown) {
    check({{"[skip]", "!if FALSE\ninsert-string a\n!endif\ninsert-string b\n"}},
          {"SPC", "", "<<<[skip]:insert-string b>>>"});
    check({{"[store]", "store-procedure z\ninsert-string q\n!endm\ninsert-string b\n"}},
          {"SPC", "", "<<<[store]:insert-string b>>>"});
}

TEST_F(Debugger, ALongLineIsCutOneColumnShortOfTheWidth) {
    std::string line = "insert-string " + std::string(100, 'x');
    std::string text = line + "\n";
    check({{"[long]", text.c_str()}}, {"", "", nullptr});
    // The full text has 10 + 14 + 100 = 124 characters before the closing >>>; only 79 are shown
    // on the 80 columns, so the >>> is cut off as well.
    EXPECT_EQ(message_line(), ("<<<[long]:" + line).substr(0, 79));
}

TEST_F(Debugger, TrackAndEvaluateNeedTheSetCommand) {
    // A tracked value stays in front of the lines shown from then on, while e shows its value once
    // and the next key brings the line back.
    check({two}, {"t\n\"&add 1 2\"\nRET", "", "<<<[=3][two]:insert-string a>>>"});
    check({two}, {"t\n\"&add 1 2\"\nRET SPC", "a\n", "<<<[=3][two]:insert-string b>>>"});
    check({two}, {"e\n\"&add 2 2\"\nRET", "", " = [4]"});
    check({two}, {"e\n\"&add 2 2\"\nRET x", "", "<<<[two]:insert-string a>>>"});
    // $status is what the macro made it, whatever the expressions did.
    EXPECT_EQ(macro_state.status, TRUE);
}

TEST_F(Debugger, CommandsRunFromTheDebugger) {
    // The c key runs the typed command at once but not the pending macro line, so the same line is
    // shown again.
    check({two}, {"c\n\"insert-string z\"\nRET", "z\n", "<<<[two]:insert-string a>>>"});
    check({two}, {"c\n\"insert-string z\"\nRET SPC", "za\n", "<<<[two]:insert-string b>>>"});
}

}  // namespace
