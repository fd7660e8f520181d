// The binding table (key code -> command or procedure) and the command-name table.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "ground/status.h"

struct Buffer;

enum BindKind : short { BIND_NONE = 0, BIND_COMMAND = 1, BIND_PROCEDURE = 2 };

// Checks the dispatcher makes before a command's function runs.
enum CommandFlag : unsigned {
    CMD_RESTRICTED = 0x01,  // refused in restricted mode ("-r")
};

// A command row: the command's identity. Bindings, hooks, completion and the
// binding list all read these rows.
struct CommandEntry {
    std::string_view name;
    CommandFunction function = nullptr;  // every row of the table has one
    unsigned flags = 0;                  // CommandFlag bits
    std::string_view alias_of = {};      // the other, earlier name of the same function
};
constexpr CommandFunction NOT_BUILT = nullptr;  // a row without a function (tests)

// One row of the binding table; the hooks have the same form.
struct KeyBinding {
    unsigned short code = 0;                // key code
    short kind = BIND_NONE;                 // BIND_NONE, BIND_COMMAND or BIND_PROCEDURE
    const CommandEntry* command = nullptr;  // the row of a command binding
    Buffer* procedure = nullptr;            // handler of a procedure binding ("[name]" buffer)
};

constexpr int BINDING_SLOTS = 300;  // used rows are contiguous, then one BIND_NONE row

// One row of the default binding table: the printed key name and the command's name.
struct DefaultBinding {
    std::string_view key;
    std::string_view command;
};
constexpr int DEFAULT_BINDING_COUNT = 183;  // checked against the rows when compiled
extern const std::array<DefaultBinding, DEFAULT_BINDING_COUNT> default_bindings;

// The command table in ascending byte order of the names (checked when it is
// compiled), without an end row.
inline constexpr int command_count = 176;  // checked against the rows when compiled
extern const std::array<CommandEntry, command_count> command_table;

// The row a command is known by: the first in table order of its function.
const CommandEntry& command_primary(const CommandEntry& row);
// Runs a row: its flag checks, then its function; a row without one answers
// "[Command not available: NAME]".
int run_command(const CommandEntry& row, int f, int n);

// Fills the binding table with the default bindings (table order).
void bindings_reset();
// Rows in use (the end row excluded).
int binding_count();
KeyBinding* binding_row(int index);

KeyBinding* find_binding(int code);
// The name of a command binding's primary row, or the procedure buffer's name;
// empty when none.
std::string binding_name(const KeyBinding* binding);
const CommandEntry* find_command(std::string_view name);
std::string bound_name_of_key(std::string_view text);
int remove_binding(int code);
// Removes one row: the last used row moves into its place.
void remove_binding_row(int index);
// Removes every row for which remove(row) is true.
template <typename Remove> void remove_binding_rows_if(Remove remove) {
    int used = binding_count();
    for (int i = 0; i < used;) {
        if (remove(*binding_row(i))) {
            remove_binding_row(i);  // the moved last row is looked at next
            --used;
        } else {
            ++i;
        }
    }
}
void remove_procedure_bindings(Buffer* buffer);
// Bind code to a command or procedure (replacing a bound key's row); FALSE with
// "Binding table FULL!" when the table is full.
int add_binding(int code, short kind, const CommandEntry* command, Buffer* procedure);
int set_hook(KeyBinding& hook, std::string_view name);
// The key a binding command reads: the next command-line argument or a typed key.
int get_bound_key(bool raw);
int build_binding_list(bool all, std::string_view pattern);
bool contains_text(std::string_view text, std::string_view pattern);

int show_search_prompt(std::string_view prompt, std::string_view default_text, int terminator);
int echo_visible_text(std::string_view text, int column, int limit);
int echo_visible_char(int c);

int cmd_describe_key(int f, int n);
int cmd_bind_to_key(int f, int n);
int cmd_macro_to_key(int f, int n);
int cmd_unbind_key(int f, int n);
int cmd_describe_bindings(int f, int n);
int cmd_apropos(int f, int n);
int cmd_help(int f, int n);
