// User-variable frames and the lookup and assignment of variables by name.
#include "services/macro/variables.h"

#include "services/macro/command_line.h"
#include "services/macro/editor_variables.h"
#include "services/macro/expression.h"
#include "services/macro/value.h"

namespace {

std::string_view significant(std::string_view name) { return name.substr(0, VARIABLE_NAME_MAX); }

// The slot of a user variable, searching frames from `innermost` down to `outermost`.
bool find_user_slot(std::string_view name, int innermost, int outermost, VariableRef& ref) {
    for (int f = innermost; f >= outermost; --f) {
        const std::vector<VariableSlot>& slots = macro_state.frames[f].slots;
        for (size_t s = 0; s < slots.size(); ++s) {
            if (slots[s].name == name) {
                ref = VariableRef{VariableKind::user, f, static_cast<int>(s), 0};
                return true;
            }
        }
    }
    return false;
}

VariableRef find_user_variable(std::string_view name, VariableScope scope) {
    VariableRef ref;
    // An empty name would stand for a free slot; it names no variable.
    if (name.empty()) return ref;
    int innermost = static_cast<int>(macro_state.frames.size()) - 1;
    int outermost = scope == SCOPE_LOCAL ? innermost : 0;
    if (find_user_slot(name, innermost, outermost, ref) || scope == SCOPE_LOOKUP) return ref;
    int target = scope == SCOPE_LOCAL ? innermost : 0;
    VariableFrame& frame = macro_state.frames[target];
    if (static_cast<int>(frame.slots.size()) >= frame.slot_count) return ref;  // full
    frame.slots.push_back(VariableSlot{std::string(name), std::nullopt});
    return VariableRef{VariableKind::user, target, static_cast<int>(frame.slots.size()) - 1, 0};
}

}  // namespace

VariableRef find_variable(std::string& name, VariableScope scope) {
    for (;;) {
        std::string_view text = name;
        if (text.starts_with('$')) {
            int index = find_editor_variable(text.substr(1));
            if (index < 0) return {};
            return VariableRef{VariableKind::editor, 0, 0, index};
        }
        if (text.starts_with('%')) return find_user_variable(significant(text.substr(1)), scope);
        if (text.substr(0, 4) != "&ind") return {};
        // The variable's name is the value of the next token. Every turn takes a
        // token, and the end of the line gives the empty text, so this ends.
        std::string token;
        next_raw_token(token, VARIABLE_NAME_SIZE);
        std::optional<std::string> value = evaluate_token(token);
        if (!value) return {};
        name = value->substr(0, VARIABLE_NAME_SIZE - 1);
    }
}

int assign_variable(const VariableRef& ref, std::string_view text) {
    switch (ref.kind) {
        case VariableKind::user:
            macro_state.frames[ref.frame].slots[ref.slot].value = std::string(text);
            return text == ERROR_TEXT ? FALSE : TRUE;
        case VariableKind::editor:
            return assign_editor_variable(ref.index, text);
        case VariableKind::none:
            break;
    }
    return TRUE;
}

std::string_view user_variable_value(std::string_view name) {
    VariableRef ref = find_user_variable(significant(name), SCOPE_LOOKUP);
    if (ref.kind != VariableKind::user) return ERROR_TEXT;
    const std::optional<std::string>& value = macro_state.frames[ref.frame].slots[ref.slot].value;
    return value ? std::string_view(*value) : ERROR_TEXT;
}

void init_variables() {
    macro_state.frames.clear();
    macro_state.frames.push_back(VariableFrame{nullptr, GLOBAL_SLOTS, {}});
}

void release_frame(VariableFrame& frame) { frame.slots.clear(); }

void push_variable_frame(Buffer* owner, int slot_count) {
    macro_state.frames.push_back(VariableFrame{owner, slot_count, {}});
}

void pop_variable_frame() {
    // The global frame is never released.
    if (macro_state.frames.size() <= 1) return;
    release_frame(macro_state.frames.back());
    macro_state.frames.pop_back();
}
