// The commands that show and change key bindings, and the binding list.
#include <algorithm>

#include "commands/editing_commands.h"
#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/keys.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr size_t LIST_KEY_COLUMN = 25;
constexpr int MACRO_NAME_SIZE = 126;  // room for 125 characters
constexpr int APROPOS_SIZE = 127;     // room for 126 characters

void echo_key(int code) {
    if (!macro_state.cmdline_active) echo_command(key_name(code));
}

// Null is allowed, since callers with a procedure or an unbinding have no command to pass.
bool runs(const CommandEntry* command, CommandFunction function) {
    return command && command->function == function;
}

// The two rows of a function with two names are one command.
bool same_command(const CommandEntry* a, const CommandEntry* b) {
    // With a null on either side only two nulls match; the lookup of the primary row below needs
    // both entries.
    if (!a || !b) return a == b;
    return &command_primary(*a) == &command_primary(*b);
}

// A key that is rebound or unbound stops starting a universal argument.
void release_universal_key(int code, const CommandEntry* command) {
    if (code == core_state.universal_key && !runs(command, cmd_universal_argument))
        core_state.universal_key = 0;
}

// Rows bound under the function's other name go too, because same_command compares primary rows.
void remove_command_bindings(const CommandEntry* command) {
    remove_binding_rows_if([command](const KeyBinding& row) {
        return row.kind == BIND_COMMAND && same_command(row.command, command);
    });
}

// Adds the lines of one command or procedure: the name, then its keys from column 25.
bool list_entry(Buffer* list, std::string_view name, short kind, const CommandEntry* command,
                Buffer* procedure) {
    // The name stands only before the first key: the line is emptied after each append, so later
    // keys follow 25 blanks. A name of 10 bytes is padded to 25, one of 30 bytes to 31.
    std::string line(name);
    bool listed = false;
    for (int i = 0; i < binding_count(); ++i) {
        const KeyBinding* row = binding_row(i);
        if (row->kind != kind) continue;
        if (kind == BIND_COMMAND ? !same_command(row->command, command) : row->procedure != procedure)
            continue;
        // A name as long as the key column still gets one blank before the key.
        line.resize(std::max(LIST_KEY_COLUMN, line.empty() ? 0 : line.size() + 1), ' ');
        line += key_name(row->code);
        if (append_line(list, line) != TRUE) return false;
        line.clear();
        listed = true;
    }
    // A command or procedure without a key still gets a line with its name alone.
    return listed || append_line(list, line) == TRUE;
}

}  // namespace

int build_binding_list(bool all, std::string_view pattern) {
    Buffer* list = find_buffer("Binding list", true, BF_INVISIBLE);
    // The flag goes before clear_buffer runs, so that call finds a list that is not marked as
    // changed.
    if (list) list->flags &= ~BF_CHANGED;
    if (!list || clear_buffer(list) != TRUE) {
        write_message("Can not display binding list");
        return FALSE;
    }
    write_message("[Building binding list]");
    for (const CommandEntry& entry : command_table) {
        if (!all && !contains_text(entry.name, pattern)) continue;
        if (!list_entry(list, entry.name, BIND_COMMAND, &entry, nullptr)) return FALSE;
    }
    // The blank line that parts commands from procedures waits for the first procedure listed, so
    // a pattern that matches none adds no empty line at the end.
    bool first_procedure = true;
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        if (b->name.empty() || b->name.front() != '[') continue;
        if (!all && !contains_text(b->name, pattern)) continue;
        if (first_procedure) {
            if (append_line(list, "") != TRUE) return FALSE;
            first_procedure = false;
        }
        if (!list_entry(list, b->name, BIND_PROCEDURE, nullptr, b)) return FALSE;
    }
    int status = show_buffer(list);
    erase_message();
    return status == TRUE ? TRUE : status;
}

int cmd_describe_key(int, int) {
    write_message(": describe-key ");
    int code = get_bound_key(false);
    if (code < 0) return FALSE;
    // An empty name stands for a key without a binding and is shown as "Not Bound".
    std::string name = binding_name(find_binding(code));
    echo_command(key_name(code));
    echo_command(" ");
    echo_command(name.empty() ? std::string("Not Bound") : name);
    return TRUE;
}

int cmd_bind_to_key(int, int) {
    const CommandEntry* command = prompt_command(": bind-to-key ");
    if (!command) {
        write_message("[No such function]");
        return FALSE;
    }
    // The flush puts the command's name on the terminal before the wait for the key begins.
    if (!macro_state.cmdline_active) {
        echo_command(" ");
        terminal().flush();
    }
    CommandFunction function = command->function;
    // These four take their key with raw set. cmd_quote_character is not among them, although it
    // belongs to the group of one-key commands below.
    bool raw = function == cmd_meta_prefix || function == cmd_ctlx_prefix ||
               function == cmd_universal_argument || function == cmd_abort_command;
    int code = get_bound_key(raw);
    if (code < 0) return FALSE;
    echo_key(code);
    // These three act on one key each, which the loop and the prompts look at directly.
    if (function == cmd_universal_argument || function == cmd_abort_command ||
        function == cmd_quote_character) {
        // The old rows go before add_binding adds the new one, so these commands end up with a
        // single key, while other commands can gather several.
        remove_command_bindings(command);
        if (function == cmd_universal_argument) core_state.universal_key = code;
        else if (function == cmd_abort_command) prompt_state.abort_key = code;
        else prompt_state.quote_key = code;
    }
    // For cmd_universal_argument the key was stored just above and passes this check unchanged.
    // For another command bound to the same key, universal_key becomes 0, so that the key runs its
    // new command.
    release_universal_key(code, command);
    if (add_binding(code, BIND_COMMAND, command, nullptr) != TRUE) return FALSE;
    // sterm and isterm follow the meta key, and only once the binding was added: a failed
    // add_binding returns before them.
    if (function == cmd_meta_prefix) {
        prompt_state.sterm = code;
        prompt_state.isterm = code;
    }
    return TRUE;
}

int cmd_macro_to_key(int, int) {
    std::string name;
    int status = prompt_string(": macro-to-key ", name, MACRO_NAME_SIZE);
    if (status != TRUE) return status;
    // Procedures live in buffers with bracketed names: the reply "save" looks for "[save]". The
    // lookup does not create one, and an unknown name ends the command before a key is asked for.
    Buffer* procedure = find_buffer("[" + name + "]", false, 0);
    if (!procedure) {
        write_message("Macro not defined");
        return FALSE;
    }
    write_message(": macro-to-key %s ", name);
    int code = get_bound_key(false);
    if (code < 0) return FALSE;
    echo_key(code);
    // A key given to a procedure cannot start a universal argument any more, hence the null
    // command.
    release_universal_key(code, nullptr);
    return add_binding(code, BIND_PROCEDURE, nullptr, procedure);
}

int cmd_unbind_key(int, int) {
    write_message(": unbind-key ");
    int code = get_bound_key(false);
    if (code < 0) return FALSE;
    echo_key(code);
    // This comes before the row is removed, so the key is released whether or not remove_binding
    // finds a row.
    release_universal_key(code, nullptr);
    if (remove_binding(code) != TRUE) {
        write_message("[Key not bound]");
        return FALSE;
    }
    return TRUE;
}

int cmd_describe_bindings(int, int) { return build_binding_list(true, ""); }

int cmd_apropos(int, int) {
    std::string text;
    int status = prompt_string("Apropos string: ", text, APROPOS_SIZE);
    if (status != TRUE) return status;
    return build_binding_list(false, text);
}
