// User variables ("%" names) in frames: one global frame for the whole run and one
// frame per running procedure, searched innermost first. Editor variables ("$"
// names) are reached through the same references (services/macro/editor_variables.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Buffer;

constexpr size_t VARIABLE_NAME_MAX = 16;  // significant characters after the "%"
constexpr int GLOBAL_SLOTS = 512;
// The room of the name texts that set, global and local read: the "%" or "$" and
// VARIABLE_NAME_MAX characters, so every name that set accepts reads back the same.
constexpr int VARIABLE_NAME_SIZE = static_cast<int>(VARIABLE_NAME_MAX) + 2;

struct VariableSlot {
    std::string name;                  // without the "%", at most VARIABLE_NAME_MAX
    std::optional<std::string> value;  // none before the first assignment
};

struct VariableFrame {
    Buffer* owner = nullptr;          // procedure whose execution made it; none: global
    int slot_count = 0;               // slots the frame may use
    std::vector<VariableSlot> slots;  // the used slots, in order of creation
};

enum VariableScope { SCOPE_LOOKUP, SCOPE_LOCAL, SCOPE_GLOBAL };
enum class VariableKind { none, user, editor };

struct VariableRef {
    VariableKind kind = VariableKind::none;
    int frame = 0;   // user: index in macro_state.frames (0 is the global frame)
    int slot = 0;    // user: index in that frame's slots
    int index = 0;   // editor: row of the editor-variable table
};

// Looks a "%", "$" or "&ind" name up; with SCOPE_LOCAL or SCOPE_GLOBAL a missing user
// variable is made in the innermost or the global frame (none when it is full).
// "&ind" takes the next token of the running command line, evaluates it and starts
// again with that value, which is left in `name` (cut to VARIABLE_NAME_SIZE - 1).
VariableRef find_variable(std::string& name, VariableScope scope);
// TRUE, or FALSE when the text is "ERROR" (stored all the same) or a writer fails.
int assign_variable(const VariableRef& ref, std::string_view text);
// The value of a user variable (name without "%"), "ERROR" when none or unset.
std::string_view user_variable_value(std::string_view name);
// The frames back to the single, empty global frame.
void init_variables();
// Releases every value of the frame.
void release_frame(VariableFrame& frame);
// Procedure frames: pushed at the start of an execution, popped at its end.
void push_variable_frame(Buffer* owner, int slot_count);
void pop_variable_frame();
