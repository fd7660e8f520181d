/*
 * Drives the editor with scripted keys and checks the buffer text, the message line, the beep
 * count and the shared state records. Most tests set the text, call type_keys and compare; a few
 * go below the loop and call get_key, read_key, execute_binding or the refusal helpers directly.
 * The state is global, so beeps are compared with a count taken at the start of a test, and table
 * rows set up again what the row before may have changed.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "ground/message.h"
#include "display/mouse.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using EditorLoop = EditorFixture;

// The count shows up as the number of characters inserted. Each ^U multiplies by 4, but a first
// digit replaces that 4: in "^U 5 ^U x" the argument goes 4, 5, 20. A minus is part of the
// argument only before a digit, so "^U 5 -" inserts five of them.
TEST_F(EditorLoop, NumericArguments) {
    struct Case {
        const char* keys;
        std::string text;     // the buffer afterwards, without the final newline
        const char* message;  // nullptr: not checked
    } cases[] = {
        {"ESC 5 x", "xxxxx", "Arg: 5"},
        {"ESC 1 2 x", std::string(12, 'x'), "Arg: 12"},
        {"ESC - x", "", "Arg:"},  // n = 0: nothing, no complaint
        {"ESC 1 - ", "-", "Arg: 1"},
        {"^U x", "xxxx", "Arg: 4"},
        {"^U ^U x", std::string(16, 'x'), "Arg: 16"},
        {"^U 1 2 x", std::string(12, 'x'), "Arg: 12"},
        {"^U 5 ^U x", std::string(20, 'x'), "Arg: 20"},
        {"^U - x", "", "Arg: -1"},  // refused without a message of its own
        {"^U - 3 x", "", "Arg: -3"},
        {"^U 5 -", "-----", "Arg: 5"},
        {"^U 0 x", "", "Arg: 0"},
        // 4^16 leaves the 32-bit range: the count falls back to 1.
        {"^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U x", "x", "Arg: 1"},
        {"^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U ^U x", "xxxx", "Arg: 4"},
        // Digits past the 32-bit range are not taken.
        {"ESC 9 9 9 9 9 9 9 9 9 9 9 ^X ^G", "", "[Key not bound]"},
    };
    for (const Case& c : cases) {
        set_current_text("");
        type_keys(c.keys);
        std::string expected = c.text.empty() ? "" : c.text + "\n";
        EXPECT_EQ(current_text(), expected) << c.keys;
        if (c.message) {
            EXPECT_EQ(message_line(), c.message) << c.keys;
        }
    }
}

TEST_F(EditorLoop, ArgumentReachesTheCommand) {
    set_current_text("abcdef");
    type_keys("ESC 3 ^F");
    EXPECT_EQ(dot(), Pos(1, 3));
    type_keys("^U 2 ^B");
    EXPECT_EQ(dot(), Pos(1, 1));
    type_keys("^U 2 ESC >");      // the argument survives the meta prefix
    EXPECT_EQ(dot_at_end(), true);
}

TEST_F(EditorLoop, UnboundKeys) {
    int beeps = memory_terminal.beeps;
    type_keys("^X ^G");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
    EXPECT_EQ(message_line(), "[Key not bound]");
    type_keys("q");
    EXPECT_EQ(current_text(), "q\n");
    type_keys("FN9");
    EXPECT_EQ(message_line(), "[Key not bound]");
    EXPECT_EQ(current_text(), "q\n");
}

// Spaces in a key script only separate key names, so "x y" types two characters. With tab stops
// eight columns apart, a letter typed at column 0 leaves the tab something to span and it stays;
// after seven characters the tab covers a single column and is replaced. MD_REP replaces even the
// wide tab.
TEST_F(EditorLoop, OverwriteKeepsWideTabs) {
    struct Case {
        int modes;
        const char* text;
        int32_t offset;
        const char* keys;
        const char* result;
    } cases[] = {
        {MD_OVER, "\tb", 0, "a", "a\tb\n"},              // the tab still spans 7 columns
        {MD_OVER, "1234567\tb", 7, "a", "1234567ab\n"},  // the tab's last column
        {MD_REP, "\tb", 0, "a", "ab\n"},
        {MD_OVER, "abc", 1, "x y", "axy\n"},
        {MD_OVER, "abc", 2, "ESC 3 z", "abzzz\n"},        // past the end: inserted
        {MD_OVER, "ab", 2, "z", "abz\n"},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        // Assigned and not or-ed, so that an MD_REP row does not also carry MD_OVER from the row
        // before.
        text_state.current_buffer->modes = c.modes;
        put_dot(1, c.offset);
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.result) << c.text << " / " << c.keys;
    }
}

TEST_F(EditorLoop, ViewModeRefusesTyping) {
    set_current_text("abc");
    text_state.current_buffer->modes |= MD_VIEW;
    int beeps = memory_terminal.beeps;
    type_keys("x");
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_GT(memory_terminal.beeps, beeps);
}

TEST_F(EditorLoop, ViewModeRefusalOfAPrimitiveRingsOncePerKey) {
    // insert-space has no VIEW check of its own: the insertion refuses, the loop rings.
    set_current_text("abc");
    text_state.current_buffer->modes |= MD_VIEW;
    int beeps = memory_terminal.beeps;
    type_keys("^C");
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
    // The argument keys do not ring, and the count of 3 does not ring three times: the whole
    // command adds one.
    type_keys("ESC 3 x");
    EXPECT_EQ(memory_terminal.beeps, beeps + 2);
}

TEST_F(EditorLoop, AbortCommand) {
    int beeps = memory_terminal.beeps;
    type_keys("^G");
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
}

TEST_F(EditorLoop, PrefixCommandOnAPrefixedKey) {
    // The second prefix's flag and a folded letter make the key.
    add_binding(parse_key_name("^XQ"), BIND_COMMAND, find_command("meta-prefix"), nullptr);
    // M-X: execute-named-command asks for a command and runs it.
    type_keys("^X Q x");
    EXPECT_EQ(message_line(), ":");
    EXPECT_EQ(current_text(), "");
    // Quoted lines of a script are typed as they stand, the others are read as key names. RET ends
    // the command name and ESC ends the string that insert-string asks for.
    type_keys("^X Q x\n\"insert-string\"\nRET\n\"ab\"\nESC");
    EXPECT_EQ(current_text(), "ab\n") << message_line();
}

TEST_F(EditorLoop, CommandFlagsPassToTheNextCommand) {
    core_state.this_flag = 0;
    static int seen_last = -1;
    static const CommandEntry probe{"probe", [](int, int) {
        seen_last = core_state.last_flag;
        core_state.this_flag = CF_KILL;
        return TRUE;
    }};
    add_binding(parse_key_name("A-P"), BIND_COMMAND, &probe, nullptr);
    // The first A-P leaves CF_KILL in this_flag; the loop hands it on as last_flag before the
    // second A-P runs, and seen_last keeps what that second run saw.
    type_keys("A-P A-P");
    EXPECT_EQ(seen_last, CF_KILL);
    type_keys("x A-P");
    EXPECT_EQ(seen_last, 0);  // a typed character clears the flags
}

TEST_F(EditorLoop, ProcedureBindingsRunTheirCount) {
    Buffer* proc = find_buffer("[p]", true, BF_INVISIBLE);
    ASSERT_EQ(append_line(proc, "insert-string x"), TRUE);
    KeyBinding b{0, BIND_PROCEDURE, nullptr, proc};
    EXPECT_EQ(execute_binding(b, TRUE, 3), TRUE);
    EXPECT_EQ(current_text(), "xxx\n");
    // A count of zero or below runs nothing.
    EXPECT_EQ(execute_binding(b, TRUE, 0), TRUE);
    EXPECT_EQ(execute_binding(b, TRUE, -5), TRUE);
    EXPECT_EQ(current_text(), "xxx\n");
    EXPECT_EQ(execute_binding(KeyBinding{}, FALSE, 1), TRUE);
    // The first run that fails ends the count.
    ASSERT_EQ(append_line(proc, "backward-character"), TRUE);
    ASSERT_EQ(append_line(proc, "5 backward-character"), TRUE);
    // The dot stands after xxx. The first run inserts a fourth x, steps back to offset 3 and then
    // fails to go back 5, so the other three runs do not happen and only one x is added.
    EXPECT_EQ(execute_binding(b, TRUE, 4), FALSE);
    EXPECT_EQ(current_text(), "xxxx\n");
    EXPECT_EQ(message_line(), "%%Macro Failed in < [p]> at line 3");
}

TEST_F(EditorLoop, Refusals) {
    int beeps = memory_terminal.beeps;
    EXPECT_FALSE(in_view_mode());
    text_state.current_buffer->modes |= MD_VIEW;
    EXPECT_TRUE(in_view_mode());
    EXPECT_EQ(memory_terminal.beeps, beeps);
    EXPECT_EQ(message_line(), "");
    // Asking whether the buffer is in VIEW mode is silent; refusing rings, writes the message and
    // returns FALSE, which a command can pass on as its own status.
    EXPECT_EQ(refuse_in_view_mode(), FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(refuse_restricted(), FALSE);
    EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
    EXPECT_EQ(memory_terminal.beeps, beeps + 2);
}

TEST_F(EditorLoop, GetKeyDecodesEvents) {
    struct Case {
        // A std::string, since some rows hold zero bytes and need an explicit length. The literal
        // before "B" is split because \x would take the B as another hex digit.
        std::string bytes;
        int code;
    } cases[] = {
        {"\x01", 0x0141},
        {"\x7f", 0x013F},
        {std::string("\0\x01 ", 3), 0x0120},
        {std::string("\0\x09" "B", 3), 0x0942},
        {std::string("\0\x08\x02", 3), 0x0942},
        {std::string("\0\x30\x07\x09m", 5), 0x306D},
        {"\xe9", 0xE9},
    };
    // After a zero byte the next byte gives the high half of the code and the last byte the low
    // half, with the mouse position in between where there is one. In the row with 0x08 and 0x02
    // the control character becomes 0x42 and adds 0x0100 to 0x0800, which makes 0x0942.
    for (const Case& c : cases) {
        memory_terminal.script = c.bytes;
        memory_terminal.script_pos = 0;
        EXPECT_EQ(get_key(), c.code) << key_name(c.code);
    }
    EXPECT_EQ(mouse_state.xpos, 7);
    EXPECT_EQ(mouse_state.ypos, 9);
    memory_terminal.script = "\x1bx\x18" "e";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(get_command_key(), parse_key_name("M-X"));
    EXPECT_EQ(get_command_key(), parse_key_name("^XE"));
    // A key a pop-up left behind comes first.
    unread_key('q');
    memory_terminal.script = "r";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), 'r');
    EXPECT_EQ(core_state.lastkey, 'r');
}

TEST_F(EditorLoop, WrapHookRunsForASpacePastTheFillColumn) {
    static int wraps = 0;
    wraps = 0;
    static const CommandEntry count_wraps{"count-wraps", [](int, int) {
        ++wraps;
        return TRUE;
    }};
    hook_state.wraphook = KeyBinding{0, BIND_COMMAND, &count_wraps, nullptr};
    struct Case {
        int modes;
        int fillcol;
        const char* keys;
        int wraps;
    } cases[] = {
        {MD_WRAP, 5, "SPC", 1},
        {MD_WRAP, 7, "SPC", 0},   // column 7 is not past 7
        {MD_WRAP, 0, "SPC", 0},   // no fill column
        {0, 5, "SPC", 0},
        {MD_WRAP, 5, "x", 0},
        {MD_WRAP, 5, "^U - SPC", 0},
    };
    for (const Case& c : cases) {
        wraps = 0;
        set_current_text("abcdefg");
        // The dot sits in column 7, so the hook is due when a fill column is set and lies below 7.
        put_dot(1, 7);
        text_state.current_buffer->modes = c.modes;
        word_state.fillcol = c.fillcol;
        type_keys(c.keys);
        EXPECT_EQ(wraps, c.wraps) << c.keys << " fill " << c.fillcol;
    }
    // By default the hook is wrap-word: a line without a blank breaks at its end.
    start({});
    text_state.current_buffer->modes = MD_WRAP;
    word_state.fillcol = 2;
    // The blank comes at column 3, past the fill column 2; the line is broken first and the blank
    // then goes on the new line.
    type_keys("\"abc \"");
    EXPECT_EQ(current_text(), "abc\n \n");
}

TEST_F(EditorLoop, AutoSaveAfterCountedKeys) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("ozmin-asave-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string file = (dir / "a.txt").string();
    std::ofstream(file) << "z\n";
    start({file});
    text_state.current_buffer->modes |= MD_ASAVE;
    core_state.asave = 3;
    core_state.acount = 3;
    // Two typed characters take the counter from 3 to 1; the third brings it to 0, which saves the
    // file and reloads the counter from asave.
    type_keys("a b");
    EXPECT_EQ(core_state.acount, 1);
    type_keys("c");
    EXPECT_EQ(core_state.acount, 3);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // Read back from the disk, not from the buffer; the typed letters come before the z because
    // the dot starts at offset 0.
    EXPECT_EQ(line, "abcz");
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
    fs::remove_all(dir);
}

}  // namespace
