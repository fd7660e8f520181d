/*
 * Checks the command table, the key binding table and the commands that change or list them. Most
 * tests start from the default bindings that the fixture sets up, act through typed keys or
 * through a command given its prompt answers, then read the result from the binding rows, from the
 * message line or from the lines of the "Binding list" buffer. The first and the last test call
 * lookup functions directly and need no editor. Several tests also follow state kept outside the
 * table, such as the universal, abort and quote keys, which must change together with the rows.
 */
#include <string>
#include <vector>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
#include "display/drivers/memory_terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "support/command_arguments.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

// Gives no lines when the list buffer does not exist, so a caller sees an empty result rather than
// a crash. Each line is cut before its newline and the search resumes one past it, which keeps
// blank lines in the result.
std::vector<std::string> binding_list_lines() {
    std::vector<std::string> lines;
    Buffer* list = find_buffer("Binding list", false, 0);
    if (!list) return lines;
    std::string text = buffer_text(list);
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The lines from the one that is exactly `first` up to the next unindented line.
std::vector<std::string> entry_lines(const std::vector<std::string>& lines, std::string_view name) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(name, 0) != 0) continue;
        // A longer name that merely begins with the wanted one is passed over: "print" accepts a
        // line "print" or "print   ^A", but not "print-buffer".
        if (lines[i].size() > name.size() && lines[i][name.size()] != ' ') continue;
        out.push_back(lines[i]);
        // Lines indented by two blanks or more hold further keys of the same command. The first
        // line without that indent belongs to the next entry and ends the loop.
        for (size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j) out.push_back(lines[j]);
        break;
    }
    return out;
}

TEST(CommandTable, SortedAndFoundByName) {
    // The number is written out, so adding or dropping a command means changing it here too.
    ASSERT_EQ(command_count, 176);
    // The comparison is strict, so it rules out two rows of the same name as well as a wrong
    // order.
    for (int i = 1; i < command_count; ++i)
        EXPECT_LT(command_table[i - 1].name, command_table[i].name) << command_table[i].name;
    // The address is compared, not the name: the lookup has to return the table's own row, since
    // bindings and other tests compare rows by pointer.
    for (const CommandEntry& row : command_table)
        EXPECT_EQ(find_command(row.name), &row) << row.name;
    EXPECT_EQ(find_command(""), nullptr);
    EXPECT_EQ(find_command("forward-char"), nullptr);
    EXPECT_EQ(find_command("zzz"), nullptr);
    EXPECT_EQ(find_command(std::string(300, 'a')), nullptr);
    // Two names, one function: the first in table order names it.
    struct Pair {
        const char* later;
        const char* first;
    } pairs[] = {{"run", "execute-procedure"}, {"source", "execute-file"}, {"write-message", "print"}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(find_command(p.later)->function, find_command(p.first)->function) << p.later;
        // command_primary leads from either name to the same row: "run" and "execute-procedure"
        // both give the row of "execute-procedure", so a first name is its own primary.
        EXPECT_EQ(&command_primary(*find_command(p.later)), find_command(p.first)) << p.later;
        EXPECT_EQ(&command_primary(*find_command(p.first)), find_command(p.first)) << p.first;
    }
    EXPECT_EQ(find_command("print")->function, cmd_write_message);
    // Any other shared function would be named by whichever row a key happened to hold.
    for (int i = 0; i < command_count; ++i) {
        // Compares every pair of rows, skipping rows without a function. The later row of a pair
        // must name the earlier one in alias_of. A third row with the same function would have to
        // name two different rows at once, so a function can have two names at most.
        for (int j = i + 1; j < command_count; ++j) {
            if (command_table[i].function && command_table[i].function == command_table[j].function) {
                EXPECT_EQ(command_table[j].alias_of, command_table[i].name) << command_table[j].name;
            }
        }
    }
}

using Bindings = EditorFixture;

TEST_F(Bindings, UnbuiltCommandsRefuseByName) {
    // A row without a function answers from one place, with its own name.
    constexpr CommandEntry unbuilt{"not-built-yet", NOT_BUILT};
    // The row is a local one outside the command table, so the name in the message can only come
    // from the row that was passed in.
    EXPECT_EQ(run_command(unbuilt, FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Command not available: not-built-yet]");
    // The second name of a function is reported as the first, as its keys are named.
    EXPECT_EQ(bound_name_of_key("M-^S"), "execute-file");
    EXPECT_EQ(bound_name_of_key("M-^E"), "execute-procedure");
    type_keys("^X? ^W");
    EXPECT_EQ(message_line(), ": describe-key ^W kill-region");
    type_keys("^X? ^X c");  // folded to ^XC
    EXPECT_EQ(message_line(), ": describe-key ^XC i-shell");
}

TEST_F(Bindings, TableStartsWithTheDefaults) {
    EXPECT_EQ(binding_count(), DEFAULT_BINDING_COUNT);
    // The row just past the last used one has the kind BIND_NONE and marks the end of the table.
    EXPECT_EQ(binding_row(DEFAULT_BINDING_COUNT)->kind, BIND_NONE);
    for (int i = 0; i < DEFAULT_BINDING_COUNT; ++i) {  // in order, each holding its named row
        const DefaultBinding& d = default_bindings[i];
        // Rows are compared by position, so the defaults must be loaded in the order of
        // default_bindings, with none skipped or merged. The list of bindings shows the keys of a
        // command in this order.
        EXPECT_EQ(binding_row(i)->code, parse_key_name(d.key)) << d.key;
        EXPECT_EQ(binding_row(i)->kind, BIND_COMMAND) << d.key;
        EXPECT_EQ(binding_row(i)->command, find_command(d.command)) << d.key;
    }
    EXPECT_EQ(binding_name(find_binding(parse_key_name("^X^C"))), "exit-ozmin");
    EXPECT_EQ(binding_name(find_binding(parse_key_name("M-^S"))), "execute-file");
    EXPECT_EQ(binding_name(find_binding(parse_key_name("^X^G"))), "");
    // A key without a row is reported by bound_name_of_key as the word ERROR, not as a null or a
    // failure code.
    EXPECT_EQ(bound_name_of_key("^X^G"), "ERROR");
    EXPECT_EQ(bound_name_of_key("M-x"), "execute-named-command");
}

TEST_F(Bindings, FullTableRefusesNewKeysButRebinds) {
    for (int c = 0x20; binding_count() < BINDING_SLOTS - 1; ++c)
        ASSERT_EQ(add_binding(KEY_SPEC | KEY_SHIFT | c, BIND_COMMAND, find_command("nop"), nullptr), TRUE);
    // The loop stops at BINDING_SLOTS - 1 rows, here 299, because the last slot is kept for the
    // end mark. Row 299 must therefore still be BIND_NONE after the refused binding below.
    EXPECT_EQ(binding_count(), 299);
    EXPECT_EQ(run_with_arguments(cmd_bind_to_key, {"nop", "A-Z"}), FALSE);
    EXPECT_EQ(message_line(), "Binding table FULL!");
    EXPECT_EQ(find_binding(parse_key_name("A-Z")), nullptr);
    EXPECT_EQ(binding_count(), 299);
    EXPECT_EQ(binding_row(299)->kind, BIND_NONE);
    // Rebinding ^A reuses the row it already has, so it succeeds in a full table and leaves the
    // count at 299.
    EXPECT_EQ(run_with_arguments(cmd_bind_to_key, {"nop", "^A"}), TRUE);
    EXPECT_EQ(find_binding(parse_key_name("^A"))->command, find_command("nop"));
    EXPECT_EQ(binding_count(), 299);
}

TEST_F(Bindings, TypedBindToKeyReplacesTheRow) {
    // The pointer is kept over the command to show that the row is changed in place: the later
    // lookup returns the same address, and the new command is read through it.
    KeyBinding* before = find_binding(parse_key_name("^A"));
    // The quoted line is typed as the command name, RET ends that prompt, and ^A is then read as
    // the key to bind.
    type_keys("M-K\n\"end-of-line\"\nRET ^A");
    EXPECT_EQ(message_line(), ": bind-to-key end-of-line ^A");
    EXPECT_EQ(find_binding(parse_key_name("^A")), before);
    EXPECT_EQ(before->command, find_command("end-of-line"));
    EXPECT_EQ(binding_count(), DEFAULT_BINDING_COUNT);
    EXPECT_EQ(run_with_arguments(cmd_bind_to_key, {"no-such-command", "^A"}), FALSE);
    EXPECT_EQ(message_line(), "[No such function]");
}

TEST_F(Bindings, LookupFollowsEveryChangeOfTheTable) {
    int code = parse_key_name("^X^Q");
    EXPECT_EQ(find_binding(code), nullptr);
    // The same code is looked up before and after each change, so a lookup that kept an earlier
    // answer would fail here.
    ASSERT_EQ(add_binding(code, BIND_COMMAND, find_command("end-of-line"), nullptr), TRUE);
    ASSERT_NE(find_binding(code), nullptr);
    EXPECT_EQ(find_binding(code)->command, find_command("end-of-line"));
    ASSERT_EQ(remove_binding(code), TRUE);
    EXPECT_EQ(find_binding(code), nullptr);
    // Bound once more so that the reset has an added row to drop; without this the next check
    // would pass even if the reset did nothing.
    ASSERT_EQ(add_binding(code, BIND_COMMAND, find_command("end-of-line"), nullptr), TRUE);
    bindings_reset();
    EXPECT_EQ(find_binding(code), nullptr);
    EXPECT_NE(find_binding(parse_key_name("^A")), nullptr);
    // Codes that do not fit in sixteen bits, negative ones included, must be answered with null
    // rather than used to look up a row.
    for (int outside : {-1, 0x10000, 0x7FFFFFFF}) EXPECT_EQ(find_binding(outside), nullptr);
}

TEST_F(Bindings, UnbindMovesTheLastRow) {
    message_state.popflag = false;
    int at = static_cast<int>(find_binding(parse_key_name("^A")) - binding_row(0));
    // This is a copy because the removal moves the last row into the freed place; a pointer would
    // still refer to the old place.
    KeyBinding last = *binding_row(binding_count() - 1);
    EXPECT_EQ(key_name(last.code), "FN1");
    type_keys("M-^K ^A");
    EXPECT_EQ(message_line(), ": unbind-key ^A");
    EXPECT_EQ(find_binding(parse_key_name("^A")), nullptr);
    // The row of FN1 now stands where ^A stood, and the lookup must follow it there. Code that
    // holds a row pointer or index across an unbind may find another key in it.
    EXPECT_EQ(binding_row(at)->code, last.code);
    EXPECT_EQ(find_binding(last.code), binding_row(at));
    EXPECT_EQ(binding_count(), DEFAULT_BINDING_COUNT - 1);
    type_keys("M-^K ^A");
    EXPECT_EQ(message_line(), "[Key not bound]");
    // The moved FN1 now comes before M-? in the list.
    ASSERT_EQ(cmd_describe_bindings(FALSE, 1), TRUE);
    std::vector<std::string> lines = binding_list_lines();
    EXPECT_EQ(entry_lines(lines, "help"), (std::vector<std::string>{"help                     FN1", std::string(25, ' ') + "M-?"}));
    // A command that lost its only key stays in the list, as its bare name without trailing
    // blanks.
    EXPECT_EQ(entry_lines(lines, "beginning-of-line"), (std::vector<std::string>{"beginning-of-line"}));
}

TEST_F(Bindings, UniversalArgumentMovesToOneKey) {
    ASSERT_EQ(run_with_arguments(cmd_bind_to_key, {"universal-argument", "M-U"}), TRUE);
    EXPECT_EQ(core_state.universal_key, parse_key_name("M-U"));
    // Binding the command to M-U takes it away from ^U, so a single key holds the universal role.
    EXPECT_EQ(find_binding(parse_key_name("^U")), nullptr);
    type_keys("ESC U");
    EXPECT_EQ(message_line(), "Arg: 4");
    // The lower-case letter after ESC reaches the same key, and the default count of 4 inserts x
    // four times.
    type_keys("ESC u x");
    EXPECT_EQ(current_text(), "xxxx\n");
    type_keys("^U");
    EXPECT_EQ(message_line(), "[Key not bound]");
    // Rebinding the key to something else ends its universal role.
    ASSERT_EQ(run_with_arguments(cmd_bind_to_key, {"forward-character", "M-U"}), TRUE);
    // Zero means that no key has the universal role.
    EXPECT_EQ(core_state.universal_key, 0);
}

TEST_F(Bindings, SpecialKeysFollowTheirCommands) {
    ASSERT_EQ(run_with_arguments(cmd_bind_to_key, {"abort-command", "^Z"}), TRUE);
    EXPECT_EQ(prompt_state.abort_key, parse_key_name("^Z"));
    // The old abort key loses its row when the command moves, so ^G does not stay bound beside ^Z.
    EXPECT_EQ(find_binding(parse_key_name("^G")), nullptr);
    ASSERT_EQ(run_with_arguments(cmd_bind_to_key, {"quote-character", "^V"}), TRUE);
    EXPECT_EQ(prompt_state.quote_key, parse_key_name("^V"));
    EXPECT_EQ(find_binding(parse_key_name("^Q")), nullptr);
    EXPECT_EQ(find_binding(parse_key_name("^^")), nullptr);
    ASSERT_EQ(run_with_arguments(cmd_bind_to_key, {"meta-prefix", "^\\"}), TRUE);
    // Both sterm and isterm follow the key of meta-prefix.
    EXPECT_EQ(prompt_state.sterm, parse_key_name("^\\"));
    EXPECT_EQ(prompt_state.isterm, parse_key_name("^\\"));
    EXPECT_EQ(find_binding(parse_key_name("^[")) != nullptr, true);  // meta-prefix keeps both keys
}

TEST_F(Bindings, PrefixKeysBindRaw) {
    // Typed, the key after the command name is read raw: ^C itself, not a prefixed key.
    type_keys("M-K\n\"meta-prefix\"\nRET ^C");
    EXPECT_EQ(find_binding(parse_key_name("^C"))->command, find_command("meta-prefix"));
    set_current_text("one two");
    type_keys("^C f");  // M-F, next-word
    // The dot moves past "one" and the blank, 3 + 1 = 4, which shows that ^C now acts as the
    // prefix of M-F.
    EXPECT_EQ(window_state.current_window->dot_offset, 4);
}

TEST_F(Bindings, DescribeBindingsLayout) {
    message_state.popflag = false;
    ASSERT_EQ(cmd_describe_bindings(FALSE, 1), TRUE);
    std::vector<std::string> lines = binding_list_lines();
    ASSERT_FALSE(lines.empty());
    // Keys start at column 25: "abort-command" has 13 characters and is followed by 12 blanks.
    // Each further key of a command stands on a line of its own behind 25 blanks.
    std::string indent(25, ' ');
    EXPECT_EQ(lines[0], "abort-command            ^G");
    EXPECT_EQ(entry_lines(lines, "add-abbrev"), (std::vector<std::string>{"add-abbrev"}));
    EXPECT_EQ(entry_lines(lines, "backward-character"),
              (std::vector<std::string>{"backward-character       ^B", indent + "FNB", indent + "FNd"}));
    // A name as long as the key column still gets a blank before its key.
    EXPECT_EQ(entry_lines(lines, "reverse-incremental-search"),
              (std::vector<std::string>{"reverse-incremental-search ^XR"}));
    // Both names of one function list its keys.
    EXPECT_EQ(entry_lines(lines, "source"), (std::vector<std::string>{"source                   M-^S", indent + "M-^\\"}));
    EXPECT_EQ(entry_lines(lines, "execute-file"),
              (std::vector<std::string>{"execute-file             M-^S", indent + "M-^\\"}));
    EXPECT_EQ(entry_lines(lines, "print"), (std::vector<std::string>{"print"}));
}

TEST_F(Bindings, AproposFiltersCommandsAndProcedures) {
    message_state.popflag = false;
    Buffer* tool = find_buffer("[region-tool]", true, BF_INVISIBLE);
    // A second procedure that does not match the text, so that the filter has something to leave
    // out.
    find_buffer("[other]", true, BF_INVISIBLE);
    ASSERT_TRUE(tool);
    // The command takes the procedure's name without brackets, while the buffer and the reported
    // binding name carry them.
    ASSERT_EQ(run_with_arguments(cmd_macro_to_key, {"region-tool", "A-Q"}), TRUE);
    EXPECT_EQ(find_binding(parse_key_name("A-Q"))->procedure, tool);
    EXPECT_EQ(binding_name(find_binding(parse_key_name("A-Q"))), "[region-tool]");
    EXPECT_EQ(run_with_arguments(cmd_macro_to_key, {"missing", "A-W"}), FALSE);
    EXPECT_EQ(message_line(), "Macro not defined");

    type_keys("M-A\n\"region\"\nRET");
    std::vector<std::string> lines = binding_list_lines();
    std::vector<std::string> names;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != ' ') names.push_back(l.substr(0, l.find(' ')));
    // The text may stand anywhere in a name. Commands come first, in table order, and the matching
    // procedures follow them.
    std::vector<std::string> expected = {
        "case-region-lower", "case-region-upper", "copy-region", "detab-region",
        "entab-region", "indent-region", "kill-region", "mouse-region-down", "mouse-region-up",
        "narrow-to-region", "trim-region", "undent-region", "widen-from-region", "[region-tool]"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(lines.back(), "[region-tool]            A-Q");
    EXPECT_EQ(lines[lines.size() - 2], "");
    for (const std::string& l : lines) EXPECT_EQ(l.find("[other]"), std::string::npos);

    // Deleting the procedure buffer removes its binding.
    remove_procedure_bindings(tool);
    EXPECT_EQ(find_binding(parse_key_name("A-Q")), nullptr);
}

TEST_F(Bindings, HooksAreSetByName) {
    KeyBinding hook;
    EXPECT_EQ(set_hook(hook, "nop"), TRUE);
    EXPECT_EQ(hook.kind, BIND_COMMAND);
    EXPECT_EQ(binding_name(&hook), "nop");
    find_buffer("[on-save]", true, BF_INVISIBLE);
    // No command has this name, so the hook takes the procedure buffer "[on-save]" and becomes
    // BIND_PROCEDURE.
    EXPECT_EQ(set_hook(hook, "on-save"), TRUE);
    EXPECT_EQ(hook.kind, BIND_PROCEDURE);
    EXPECT_EQ(binding_name(&hook), "[on-save]");
    EXPECT_EQ(set_hook(hook, "nothing-like-it"), FALSE);
    EXPECT_EQ(message_line(), "[No such function]");
    EXPECT_EQ(set_hook(hook, ""), TRUE);
    EXPECT_EQ(hook.kind, BIND_NONE);
    // The hooks of the editor keep their defaults, since the calls above changed only the local
    // one.
    EXPECT_EQ(hook_state.wraphook.command, find_command("wrap-word"));
    EXPECT_EQ(hook_state.cmdhook.command, find_command("nop"));
    // A hook holds the row it was named by and reports the function's first name.
    EXPECT_EQ(set_hook(hook, "source"), TRUE);
    EXPECT_EQ(hook.command, find_command("source"));
    EXPECT_EQ(binding_name(&hook), "execute-file");
}

TEST(ContainsText, Cases) {
    EXPECT_TRUE(contains_text("kill-region", "region"));
    EXPECT_TRUE(contains_text("kill-region", "kill-region"));
    EXPECT_TRUE(contains_text("kill-region", ""));
    EXPECT_FALSE(contains_text("", ""));
    // Case counts: "Region" is not found in "kill-region".
    EXPECT_FALSE(contains_text("kill-region", "Region"));
    EXPECT_FALSE(contains_text("kill", "kill-region"));
}

}  // namespace
