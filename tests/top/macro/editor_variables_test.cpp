/*
 * Reads and writes the editor's $ variables by name and checks the value, the status and the
 * effect on buffers, windows, hooks and screens. Two tables carry much of it: start_values gives
 * what each variable reads in a fresh editor, and writes gives at least one write per variable
 * with what it reads afterwards. The later tests cover what a table row cannot show, such as
 * redraw flags, messages and the text that a write changes. Table rows that write start a new
 * editor first, because the state is shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "display/display.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/editor_variables.h"
#include "services/macro/macro_helpers.h"
#include "services/macro/variables.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/undo.h"

namespace {

class EditorVariablesTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        set_current_text("abc\ndef\n");
    }
    // Goes through find_variable and assign_variable, with the $ that the lookup expects, and
    // returns the status of the assignment. A misspelled name is caught by the check on the kind.
    int write(std::string_view name, std::string_view text) {
        std::string full = "$" + std::string(name);
        VariableRef ref = find_variable(full, SCOPE_GLOBAL);
        EXPECT_EQ(ref.kind, VariableKind::editor) << name;
        return assign_variable(ref, text);
    }
    std::string read(std::string_view name) { return env_variable_value(name); }
    Window* window() { return window_state.current_window; }
};

// A fresh editor on a 24x80 terminal, buffer "main" holding "abc\ndef\n", the dot at
// its start: every variable's value before anything is written.
struct Start {
    const char* name;
    std::string value;
};
// The order counts: the names are compared one by one with the editor's table, so a new variable
// goes to its sorted place here and also needs a row in writes. The value of time is only a
// filler, as the clock cannot be predicted.
const Start start_values[] = {
    {"abbell", "FALSE"},    {"abcap", "FALSE"},     {"abquick", "FALSE"},   {"acount", "256"},
    {"asave", "256"},       {"bufhook", "nop"},     {"cbflags", "0"},       {"cbufname", "main"},
    {"cfname", ""},         {"cmdhook", "nop"},     {"cmode", "0"},         {"curchar", "97"},
    {"curcol", "0"},        {"curline", "1"},       {"curwidth", "80"},     {"curwind", "1"},
    {"cwline", "1"},        {"debug", "FALSE"},     {"deskcolor", "BLACK"}, {"diagflag", "FALSE"},
    {"discmd", "TRUE"},     {"disinp", "TRUE"},     {"disphigh", "FALSE"},  {"dispundo", "FALSE"},
    {"exbhook", "nop"},     {"exithook", "nop"},    {"fcol", "0"},          {"fillcol", "72"},
    {"flicker", "TRUE"},    {"fmtlead", ""},        {"gflags", "1"},        {"gmode", "0"},
    {"hardtab", "8"},       {"hilight", "10"},      {"hjump", "1"},         {"hscrlbar", "TRUE"},
    {"hscroll", "TRUE"},    {"isterm", "^["},       {"kill", ""},           {"language", "english"},
    {"lastkey", "0"},       {"lastmesg", ""},       {"line", "abc"},        {"lterm", ""},
    {"lwidth", "3"},        {"match", ""},          {"mmove", "1"},         {"modeflag", "TRUE"},
    {"msflag", "TRUE"},     {"newscreen", "FALSE"}, {"numwind", "1"},       {"orgcol", "0"},
    {"orgrow", "0"},        {"os", "LINUX"},        {"overlap", "2"},       {"pagelen", "24"},
    {"palette", ""},        {"paralead", " \t"},    {"pending", "FALSE"},   {"popflag", "TRUE"},
    {"popwait", "TRUE"},    {"posflag", "FALSE"},   {"progname", "OzminWrite"}, {"ram", "0"},
    {"readhook", "nop"},    {"region", "ERROR"},    {"replace", ""},        {"rval", "0"},
    {"scrname", "MAIN"},    {"search", ""},         {"searchpnt", "0"},     {"seed", "1"},
    {"softtab", "0"},       {"sres", ""},           {"ssave", "TRUE"},      {"sscroll", "FALSE"},
    {"status", "TRUE"},     {"sterm", "^["},        {"target", "0"},        {"time", "(now)"},
    {"timeflag", "FALSE"},  {"tpause", "5"},        {"undoflag", "TRUE"},   {"version", "4.00"},
    {"vscrlbar", "TRUE"},   {"wchars", ""},         {"wline", "22"},        {"wraphook", "wrap-word"},
    {"writehook", "nop"},   {"xpos", "0"},          {"yankflag", "FALSE"},  {"ypos", "0"},
};

TEST_F(EditorVariablesTest, TheTableHoldsTheNinetyTwoNamesInByteOrderWithTheirStartValues) {
    EXPECT_TRUE(editor_variable_rows_complete());
    std::vector<std::string> expected, actual;
    for (const Start& s : start_values) expected.emplace_back(s.name);
    for (int i = 0; i < editor_variable_count(); ++i) actual.emplace_back(editor_variable_name(i));
    EXPECT_EQ(actual, expected);
    for (const Start& s : start_values) {
        if (std::string_view(s.name) == "time") continue;
        // Clears the message line so that $lastmesg, itself one of the rows, reads as empty.
        force_erase_message();
        EXPECT_EQ(read(s.name), s.value) << s.name;
    }
    // Www Mmm dd hh:mm:ss yyyy
    std::string time = read("time");
    // The layout gives 24 characters without a newline: the weekday is followed by the blank at
    // index 3, and the hour, at 11 and 12, by the colon at 13.
    EXPECT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time[3], ' ');
    EXPECT_EQ(time[13], ':');
}

TEST_F(EditorVariablesTest, NamesAreExactAndCaseSensitive) {
    // fillcol is the 28th row of start_values, so index 27 counted from 0; a name added before it
    // moves this number.
    EXPECT_EQ(find_editor_variable("fillcol"), 27);
    EXPECT_EQ(find_editor_variable("FILLCOL"), -1);
    EXPECT_EQ(find_editor_variable("fillco"), -1);
    EXPECT_EQ(find_editor_variable(""), -1);
    // An unknown name reads as the text ERROR, so the value alone does not tell it from a known
    // variable that reads the same, as $region does when there is no region.
    EXPECT_EQ(read("Fillcol"), "ERROR");
    EXPECT_EQ(macro_value_of("$FILLCOL"), "ERROR");
}

// Each variable written once in a fresh editor: the status of the write and what it
// reads afterwards. Read-only variables keep their start value; clamped and
// translated ones show what they store.
struct Write {
    const char* name;
    std::string text;
    std::string value;
    int status = TRUE;
};
// Longer than the limits of 128, 127 and 48 characters in the rows below, so the cut shows;
// $cfname needs 5000 characters to pass its limit of 4095.
const std::string long_text(300, 'q');
// A status of TRUE does not mean that the value was taken: a write to a read-only variable, or an
// unknown command name for a hook, reports it too. FALSE comes from writes that are refused
// outright, such as resizing the only window.
const Write writes[] = {
    {"abbell", "TRUE", "TRUE"},
    {"abcap", "T", "TRUE"},
    {"abquick", "1", "TRUE"},
    {"acount", "12", "12"},
    {"asave", "-3", "-3"},
    {"bufhook", "", ""},
    {"cbflags", "3", "3"},                 // invisible and changed
    {"cbufname", "renamed", "renamed"},
    {"cfname", long_text, long_text},  // file names are as long as the system allows
    {"cfname", std::string(5000, 'q'), std::string(4095, 'q')},
    {"cmdhook", "forward-character", "forward-character"},
    {"cmode", "8", "8"},
    {"curchar", "65", "65"},
    {"curcol", "2", "2"},
    {"curline", "2", "2"},
    {"curwidth", "60", "60"},
    {"curwind", "1", "1"},
    {"cwline", "2", "2"},
    {"debug", "TRUE", "TRUE"},
    {"deskcolor", "lblue", "LBLUE"},
    {"diagflag", "TRUE", "TRUE"},
    {"discmd", "FALSE", "FALSE"},
    {"disinp", "0", "FALSE"},
    {"disphigh", "TRUE", "TRUE"},
    {"dispundo", "TRUE", "TRUE"},
    {"exbhook", "no-such-command", "nop"},  // unknown: kept, with a message
    {"exithook", "exit-ozmin", "exit-ozmin"},
    {"fcol", "-5", "0"},
    {"fillcol", "60", "60"},
    {"flicker", "FALSE", "FALSE"},
    {"fmtlead", long_text, std::string(128, 'q')},
    {"gflags", "3", "3"},
    {"gmode", "1", "1"},
    {"hardtab", "-1", "8"},                // negative: ignored
    {"hilight", "17", "255"},
    {"hjump", "0", "1"},
    {"hscrlbar", "FALSE", "FALSE"},
    {"hscroll", "FALSE", "FALSE"},
    {"isterm", "^X", "^X"},
    {"kill", "text", ""},
    {"language", "french", "english"},
    {"lastkey", "65", "65"},
    {"lastmesg", "said", "said"},
    {"line", "new line", "new line"},
    {"lterm", long_text, std::string(128, 'q')},
    {"lwidth", "99", "3"},
    {"match", "text", ""},
    {"mmove", "5", "2"},
    {"modeflag", "FALSE", "FALSE"},
    {"msflag", "FALSE", "FALSE"},
    {"newscreen", "TRUE", "TRUE"},
    {"numwind", "4", "1"},
    {"orgcol", "0", "0"},
    {"orgrow", "0", "0"},
    {"os", "DOS", "LINUX"},
    {"overlap", "5", "5"},
    {"pagelen", "20", "20"},
    {"palette", long_text, std::string(48, 'q')},
    {"paralead", "-", "-"},
    {"pending", "TRUE", "FALSE"},
    {"popflag", "FALSE", "FALSE"},
    {"popwait", "FALSE", "FALSE"},
    {"posflag", "TRUE", "TRUE"},
    {"progname", "other", "OzminWrite"},
    {"ram", "640", "0"},
    {"readhook", "nop", "nop"},
    {"region", "text", "ERROR"},
    {"replace", "with", "with"},
    {"rval", long_text, std::string(127, 'q')},
    {"scrname", "NOSUCH", "MAIN"},         // no such screen: nothing happens
    {"search", "for", "for"},
    {"searchpnt", "3", "0"},
    {"seed", "-77", "77"},
    {"softtab", "4", "4"},
    {"sres", "VGA", "VGA"},
    {"ssave", "FALSE", "FALSE"},
    {"sscroll", "TRUE", "TRUE"},
    {"status", "FALSE", "FALSE"},
    {"sterm", "^G", "^G"},
    {"target", "5", "5"},
    {"time", "now", "(unchanged)"},
    {"timeflag", "TRUE", "TRUE"},
    {"tpause", "9", "9"},
    {"undoflag", "FALSE", "FALSE"},
    {"version", "9", "4.00"},
    {"vscrlbar", "FALSE", "FALSE"},
    {"wchars", "cbaa", "abc"},
    {"wline", "10", "22", FALSE},          // one window: resize-window can not
    {"wraphook", "", ""},
    {"writehook", "undo", "undo"},
    {"xpos", "3", "3"},
    {"yankflag", "TRUE", "TRUE"},
    {"ypos", "4", "4"},
};

TEST_F(EditorVariablesTest, EveryVariableStoresWhatItsRulesSay) {
    std::set<std::string> covered;
    for (const Write& w : writes) {
        start({});
        set_current_text("abc\ndef\n");
        covered.insert(w.name);
        std::string before = read(w.name);
        EXPECT_EQ(write(w.name, w.text), w.status) << w.name;
        std::string after = read(w.name);
        // For the time row only the lengths are compared: the clock may have moved on between the
        // two reads.
        if (w.value == "(unchanged)")
            EXPECT_EQ(after.size(), before.size()) << w.name;
        else
            EXPECT_EQ(after, w.value) << w.name;
    }
    // Fails for a variable that is in the editor's table but has no row in writes, so the list
    // above cannot fall behind.
    for (int i = 0; i < editor_variable_count(); ++i)
        EXPECT_TRUE(covered.count(std::string(editor_variable_name(i)))) << editor_variable_name(i);
}

// The same rules at their edges.
TEST_F(EditorVariablesTest, BoundsAndTranslationsAtTheirEdges) {
    const Write edges[] = {
        {"hardtab", "0", "0"},
        {"hilight", "16", "16"},
        {"hilight", "-1", "255"},
        {"hilight", "0", "0"},
        {"hjump", "79", "79"},
        {"hjump", "500", "79"},               // terminal width - 1
        {"mmove", "-1", "0"},
        {"searchpnt", "2", "2"},
        {"searchpnt", "-1", "0"},
        {"seed", "-2147483648", "-2147483648"},  // its magnitude does not fit: kept
        {"fcol", "7", "7"},
        {"deskcolor", "pink", "BLACK"},
        {"deskcolor", "Gray", "GRAY"},
        {"curwidth", "5", "80", FALSE},       // out of range: refused by the command
        {"pagelen", "2", "24", FALSE},
        {"wchars", "", ""},
        {"isterm", "", "^["},                 // no key named: kept
        {"cbufname", "", "main", FALSE},      // a buffer needs a name
        {"curline", "9", "3"},                // past the end: goto-line stops at the end
        {"curcol", "9", "3", FALSE},          // the line is shorter
        {"undoflag", "TRUE", "TRUE"},
    };
    for (const Write& w : edges) {
        start({});
        set_current_text("abc\ndef\n");
        force_erase_message();
        EXPECT_EQ(write(w.name, w.text), w.status) << w.name << " " << w.text;
        EXPECT_EQ(read(w.name), w.value) << w.name << " " << w.text;
    }
}

TEST_F(EditorVariablesTest, BufferAndWindowVariablesActOnTheCurrentOnes) {
    // $curchar replaces the character at the dot and keeps the dot on it.
    window()->dot_offset = 1;
    EXPECT_EQ(write("curchar", "66"), TRUE);
    EXPECT_EQ(current_text(), "aBc\ndef\n");
    EXPECT_EQ(window()->dot_offset, 1);
    // 13 is a line break; at the end of a line the line break is the character.
    EXPECT_EQ(write("curchar", "13"), TRUE);
    // The B gave way to a line break, so the line was split and the dot now stands at the end of
    // "a". Writing 88 there replaces that line break with X and joins the two halves to aXc.
    EXPECT_EQ(current_text(), "a\nc\ndef\n");
    EXPECT_EQ(read("curchar"), "13");
    EXPECT_EQ(write("curchar", "88"), TRUE);
    EXPECT_EQ(current_text(), "aXc\ndef\n");

    // $line replaces the whole dot line; $lwidth follows.
    EXPECT_EQ(write("line", "longer line"), TRUE);
    EXPECT_EQ(current_text(), "longer line\ndef\n");
    EXPECT_EQ(read("lwidth"), "11");

    // $cbflags replaces only the two lowest bits.
    Buffer* b = text_state.current_buffer;
    b->flags |= BF_NARROWED;
    // Only the bits worth 1 and 2 are taken from the value: 2 sets BF_CHANGED, and 4 has neither
    // bit, so it clears both. BF_NARROWED stays in each case.
    EXPECT_EQ(write("cbflags", "2"), TRUE);
    EXPECT_EQ(b->flags, BF_NARROWED | BF_CHANGED);
    EXPECT_EQ(write("cbflags", "4"), TRUE);
    EXPECT_EQ(b->flags, BF_NARROWED);

    // $cbufname refuses a name another buffer has.
    find_buffer("other", true, 0);
    force_erase_message();
    EXPECT_EQ(write("cbufname", "other"), FALSE);
    EXPECT_EQ(message_line(), "%A buffer named 'other' exists");
    EXPECT_EQ(read("cbufname"), "main");

    // $wline resizes the current window.
    ASSERT_EQ(run_macro_line("split-current-window"), TRUE);
    EXPECT_EQ(write("wline", "5"), TRUE);
    EXPECT_EQ(read("wline"), "5");
    EXPECT_EQ(read("numwind"), "2");
    EXPECT_EQ(write("curwind", "2"), TRUE);
    EXPECT_EQ(read("curwind"), "2");
    EXPECT_EQ(write("curwind", "1"), TRUE);

    // $region reads between the dot and mark 0.
    window()->dot_line = b->header_line->next;
    window()->dot_offset = 2;
    window()->mark_line[0] = b->header_line->next->next;
    window()->mark_offset[0] = 2;
    EXPECT_EQ(read("region"), "nger line\rde");
    window()->mark_line[0] = b->header_line->next;
    window()->mark_offset[0] = 0;
    EXPECT_EQ(read("region"), "lo");
}

TEST_F(EditorVariablesTest, TextWritesInViewModeAreRefusedAndChangeNothing) {
    text_state.current_buffer->modes |= MD_VIEW;
    for (const char* name : {"curchar", "line"}) {
        force_erase_message();
        // The status is TRUE although nothing was written; only the message tells of the refusal.
        EXPECT_EQ(write(name, "65"), TRUE) << name;
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]") << name;
        EXPECT_EQ(current_text(), "abc\ndef\n") << name;
    }
}

TEST_F(EditorVariablesTest, TheRegionIsFoundOnEitherSideAndCut) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    set_current_text(text);
    Buffer* b = text_state.current_buffer;
    Line* first = b->header_line->next;
    Line* tenth = first;
    for (int i = 0; i < 10; ++i) tenth = tenth->next;
    // The mark before the dot, and at the end of the buffer after it.
    window()->dot_line = tenth;
    window()->dot_offset = 0;
    window()->mark_line[0] = tenth->prev;
    window()->mark_offset[0] = 5;
    EXPECT_EQ(read("region"), "9\r");
    window()->mark_line[0] = b->header_line;
    window()->mark_offset[0] = 0;
    std::string after = read("region");
    EXPECT_EQ(after.size(), 127u);
    EXPECT_EQ(after.substr(0, 9), "line 10\rl");
    // A mark on a line of no buffer is no region.
    window()->mark_line[0] = find_buffer("other", true, 0)->header_line;
    EXPECT_EQ(read("region"), "ERROR");
}

TEST_F(EditorVariablesTest, WritesThatActRedrawWhatTheyChange) {
    // Starts from no flags, so that a flag found later comes from the write under test; for the
    // same reason the flags are cleared between the steps.
    for (Window* w = window_list(); w; w = w->next) w->flags = 0;
    write("hardtab", "4");
    EXPECT_TRUE(window()->flags & WIN_REDRAW);
    window()->flags = 0;
    write("hardtab", "-4");
    EXPECT_EQ(window()->flags, 0);
    write("disphigh", "FALSE");  // unchanged: no redraw
    EXPECT_EQ(window()->flags, 0);
    write("disphigh", "TRUE");
    EXPECT_TRUE(window()->flags & WIN_REDRAW);
    window()->flags = 0;
    write("timeflag", "TRUE");
    EXPECT_TRUE(window()->flags & WIN_MODELINE);
    window()->flags = 0;
    write("fcol", "3");
    EXPECT_EQ(window()->flags & (WIN_MODELINE | WIN_REDRAW), WIN_MODELINE | WIN_REDRAW);
    window()->flags = 0;
    write("cfname", "x.txt");
    EXPECT_TRUE(window()->flags & WIN_MODELINE);
    // Set by hand to something other than 0. Writing TRUE does not change the flag, yet it resets
    // the base, unlike $disphigh, where an unchanged value has no effect.
    display_state.extended_base = 12;
    write("hscroll", "TRUE");
    EXPECT_EQ(display_state.extended_base, 0);
}

TEST_F(EditorVariablesTest, UndoflagDiscardsTheHistoryOnlyWhenItChanges) {
    Buffer* b = text_state.current_buffer;
    // Typing gives the buffer an undo history to lose; writing TRUE over TRUE keeps it, and the
    // change to FALSE drops it.
    type_keys("\"xy\"");
    ASSERT_NE(b->undo_list, nullptr);
    write("undoflag", "TRUE");
    EXPECT_NE(b->undo_list, nullptr);
    write("undoflag", "FALSE");
    EXPECT_EQ(b->undo_list, nullptr);
}

TEST_F(EditorVariablesTest, HooksNameCommandsAndProcedures) {
    EXPECT_EQ(write("bufhook", ""), TRUE);
    // An empty name takes the hook away altogether and it reads as empty; a fresh $bufhook names
    // the nop command instead.
    EXPECT_EQ(hook_state.bufhook.kind, BIND_NONE);
    EXPECT_EQ(read("bufhook"), "");
    find_buffer("[proc]", true, BF_INVISIBLE);
    EXPECT_EQ(write("bufhook", "proc"), TRUE);
    EXPECT_EQ(hook_state.bufhook.kind, BIND_PROCEDURE);
    EXPECT_EQ(read("bufhook"), "[proc]");
    force_erase_message();
    // An unknown name leaves the procedure from the step before in place; the write still reports
    // TRUE and the message is the only sign.
    EXPECT_EQ(write("bufhook", "nothing-like-it"), TRUE);
    EXPECT_EQ(message_line(), "[No such function]");
    EXPECT_EQ(read("bufhook"), "[proc]");
    // An alias reads as the command's first name.
    EXPECT_EQ(write("cmdhook", "write-message"), TRUE);
    EXPECT_EQ(read("cmdhook"), "print");
}

TEST_F(EditorVariablesTest, TargetCarriesTheLineMoveFlagsAcrossAMacro) {
    core_state.last_flag = CF_GOAL;
    EXPECT_EQ(read("target"), "0");
    core_state.last_flag = 0;
    core_state.this_flag = 0;
    // Both flags were just cleared, so the CF_GOAL in this_flag afterwards comes from the write
    // and is not left over.
    EXPECT_EQ(write("target", "7"), TRUE);
    EXPECT_EQ(core_state.this_flag, CF_GOAL);
    EXPECT_EQ(read("target"), "7");
}

TEST_F(EditorVariablesTest, ScreenNamesSwitchScreens) {
    Screen* other = make_screen("SECOND", text_state.current_buffer);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(write("scrname", "SECOND"), TRUE);
    EXPECT_EQ(current_screen(), other);
    EXPECT_EQ(message_line(), "[Switched to screen SECOND]");
    EXPECT_EQ(read("scrname"), "SECOND");
    force_erase_message();
    EXPECT_EQ(write("scrname", "SECOND"), TRUE);  // already current: no message
    EXPECT_EQ(message_line(), "");
}

}  // namespace

namespace {

// Extreme numbers in every number variable leave an editor that still draws, pages,
// scrolls and takes typing (the sanitizer build checks the arithmetic on the way).
TEST_F(EditorVariablesTest, ExtremeNumbersLeaveAWorkingEditor) {
    const char* numbers[] = {"acount", "asave", "cbflags", "cmode", "curchar", "curcol", "curline",
                             "curwidth", "curwind", "cwline", "fcol", "fillcol", "gflags", "gmode",
                             "hardtab", "hilight", "hjump", "lastkey", "mmove", "orgcol", "orgrow",
                             "overlap", "pagelen", "searchpnt", "seed", "softtab", "target", "tpause",
                             "wline", "xpos", "ypos"};
    // The two ends of the 32-bit range press on sums and negations, 0 and -1 on divisors, widths
    // and counts. With 31 names that makes 124 fresh editors.
    for (const char* extreme : {"-2147483648", "2147483647", "-1", "0"}) {
        for (const char* name : numbers) {
            start({});
            // Sixty lines are more than the 24 rows can show, so ^V and M-V have somewhere to
            // page; the tab brings in widths that depend on $hardtab.
            set_current_text(numbered_lines(60) + "\tx\n");
            text_state.current_buffer->modes |= MD_ASAVE;  // typing counts $acount down
            // The status is ignored: a refused number is as good an outcome here as a stored one.
            write(name, extreme);
            // Drawn once before a key is typed, so the display meets the number itself and not
            // what the keys made of it.
            update_display(true);
            type_keys("\"ab\"\n^V ^V M-V ^N ^P ^E ^F SPC TAB ^L ^X2 ^XO ^X0 M->\n\"end\"\n^A ^XE");
            update_display(true);
            EXPECT_FALSE(current_text().empty()) << name << " " << extreme;
        }
    }
}

}  // namespace
