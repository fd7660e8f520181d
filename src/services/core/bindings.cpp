// The binding table: key codes to commands or procedure buffers. Used rows are
// contiguous from slot 0 and end with one BIND_NONE row; lookup is linear.
#include "services/core/bindings.h"

#include "ground/assertion.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "text/buffer.h"

namespace {

// Key bindings are looked up, added and removed in core_state.binding_table, while
// core_state.bound_codes keeps one bit per bound code so that find_binding can turn down an
// unbound key without a walk. Code that adds or removes a row must change both together. Callers
// get pointers into the table, and a removal moves the last row into the gap, so a pointer held
// across one may then show another key's row. Hooks share the row form but live outside the table
// and have no bit.
constexpr int KEY_ARGUMENT_MAX = 127;

KeyBinding* rows() { return core_state.binding_table.data(); }

// Compares addresses only and never reads through the argument, so it can be asked about a buffer
// that is already deleted.
bool buffer_listed(const Buffer* buffer) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (b == buffer) return true;
    return false;
}

}  // namespace

void remove_binding_row(int index) {
    int last = binding_count() - 1;
    if (index < 0 || index > last) return;
    // The bit goes first, because the code is read from the row that the next step overwrites.
    core_state.bound_codes.reset(rows()[index].code);
    // With 5 rows, removing row 1 puts row 4 in slot 1 and makes slot 4 the end row; removing row
    // 4 copies it onto itself and then clears it.
    rows()[index] = rows()[last];
    rows()[last] = KeyBinding{};
}

void bindings_reset() {
    core_state.binding_table.fill(KeyBinding{});
    core_state.bound_codes.reset();
    int i = 0;
    for (const DefaultBinding& d : default_bindings) {
        const CommandEntry* row = find_command(d.command);
        if (!OZMIN_ASSERT(row)) continue;  // a misspelt default; the unit tests name it
        auto code = static_cast<unsigned short>(parse_key_name(d.key));
        // The slot advances only here, so a skipped default leaves no gap that would end the walk
        // early.
        rows()[i++] = KeyBinding{code, BIND_COMMAND, row, nullptr};
        core_state.bound_codes.set(code);
    }
}

int binding_count() {
    int n = 0;
    while (n < BINDING_SLOTS && rows()[n].kind != BIND_NONE) ++n;
    return n;
}

KeyBinding* binding_row(int index) {
    if (index < 0 || index >= BINDING_SLOTS) return nullptr;
    return &rows()[index];
}

KeyBinding* find_binding(int code) {
    // The range is checked before test(), which throws past the end; the -1 of get_bound_key thus
    // finds nothing.
    if (code < 0 || code >= static_cast<int>(core_state.bound_codes.size()) || !core_state.bound_codes.test(code))
        return nullptr;
    for (int i = 0; i < BINDING_SLOTS && rows()[i].kind != BIND_NONE; ++i)
        if (rows()[i].code == code) return &rows()[i];
    return nullptr;
}

std::string binding_name(const KeyBinding* binding) {
    if (!binding) return {};
    if (binding->kind == BIND_COMMAND && binding->command)
        return std::string(command_primary(*binding->command).name);
    // The list is searched before the name is read from the buffer.
    if (binding->kind == BIND_PROCEDURE && binding->procedure && buffer_listed(binding->procedure))
        return binding->procedure->name;
    return {};
}

std::string bound_name_of_key(std::string_view text) {
    std::string name = binding_name(find_binding(parse_key_name(text)));
    return name.empty() ? std::string("ERROR") : name;
}

int remove_binding(int code) {
    KeyBinding* row = find_binding(code);
    if (!row) return FALSE;
    remove_binding_row(static_cast<int>(row - rows()));
    return TRUE;
}

void remove_procedure_bindings(Buffer* buffer) {
    remove_binding_rows_if([buffer](const KeyBinding& row) {
        return row.kind == BIND_PROCEDURE && row.procedure == buffer;
    });
}

int add_binding(int code, short kind, const CommandEntry* command, Buffer* procedure) {
    KeyBinding* row = find_binding(code);
    if (!row) {
        int used = binding_count();
        // The last slot is kept for the end row, so at most 299 rows are used. Rebinding a bound
        // key needs no new slot and works in a full table.
        if (used >= BINDING_SLOTS - 1) {
            write_message("Binding table FULL!");
            return FALSE;
        }
        row = &rows()[used];
        rows()[used + 1] = KeyBinding{};
    }
    *row = KeyBinding{static_cast<unsigned short>(code), kind,
                      kind == BIND_COMMAND ? command : nullptr,
                      kind == BIND_PROCEDURE ? procedure : nullptr};
    core_state.bound_codes.set(row->code);
    return TRUE;
}

// A command wins over a procedure buffer: foo is tried as a command, then as the buffer [foo]. An
// unknown name leaves the hook as it was.
int set_hook(KeyBinding& hook, std::string_view name) {
    if (name.empty()) {
        hook = KeyBinding{};
        return TRUE;
    }
    if (const CommandEntry* row = find_command(name)) {
        hook = KeyBinding{0, BIND_COMMAND, row, nullptr};
        return TRUE;
    }
    std::string bracketed = "[" + std::string(name) + "]";
    if (Buffer* b = find_buffer(bracketed, false, 0)) {
        hook = KeyBinding{0, BIND_PROCEDURE, nullptr, b};
        return TRUE;
    }
    write_message("[No such function]");
    return FALSE;
}

int get_bound_key(bool raw) {
    if (macro_state.cmdline_active) {
        std::string text;
        // A line that ends before the key names none: nothing is bound or unbound.
        if (next_argument(text, KEY_ARGUMENT_MAX) != TRUE || text.empty()) {
            write_message("[Missing key name]");
            return -1;
        }
        return parse_key_name(text);
    }
    // A raw read returns a prefix key as itself; otherwise get_command_key joins it with the key
    // that follows.
    return raw ? get_key() : get_command_key();
}

bool contains_text(std::string_view text, std::string_view pattern) {
    if (text.empty()) return false;
    return text.find(pattern) != std::string_view::npos;
}
