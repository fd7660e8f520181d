// The binding table (key code -> command or procedure) and the command-name table.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/status.h"

struct Buffer;

enum BindKind : short { BIND_NONE = 0, BIND_COMMAND = 1, BIND_PROCEDURE = 2 };

// One row of the binding table; the hooks have the same form.
struct KeyBinding {
    unsigned short code = 0;          // key code
    short kind = BIND_NONE;           // BIND_NONE, BIND_COMMAND or BIND_PROCEDURE
    CommandFunction command = nullptr;  // handler of a command binding
    Buffer* procedure = nullptr;        // handler of a procedure binding ("[name]" buffer)
};

constexpr int BINDING_SLOTS = 300;  // used rows are contiguous, then one BIND_NONE row

struct CommandEntry {
    std::string_view name;
    CommandFunction function;
};

// One row of the default binding table: the printed key name and the command.
struct DefaultBinding {
    std::string_view key;
    CommandFunction command;
};
constexpr int DEFAULT_BINDING_COUNT = 179;
extern const std::array<DefaultBinding, DEFAULT_BINDING_COUNT> default_bindings;

// The sorted command table (ascending byte order) without an end row.
extern const CommandEntry command_table[];
extern const int command_count;

// Fills the binding table with the default bindings (table order).
void bindings_reset();
// Rows in use (the end row excluded).
int binding_count();
KeyBinding* binding_row(int index);

KeyBinding* find_binding(int code);
// Name of the first command row whose function is the handler, or the procedure
// buffer's name; empty when none.
std::string binding_name(const KeyBinding* binding);
CommandFunction find_command(std::string_view name);
// The first command_table name of a function, or empty.
std::string_view command_name(CommandFunction function);
std::string bound_name_of_key(std::string_view text);
int remove_binding(int code);
// Removes one row: the last used row moves into its place.
void remove_binding_row(int index);
void remove_procedure_bindings(Buffer* buffer);
// Bind code to a command or procedure (replacing a bound key's row); FALSE with
// "Binding table FULL!" when the table is full.
int add_binding(int code, short kind, CommandFunction command, Buffer* procedure);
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
