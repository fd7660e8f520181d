// The abbreviation list, the word being typed and its expansion.
#include "commands/extras/abbreviations.h"

#include <algorithm>
#include <new>

#include "services/editing/columns.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"


namespace {

std::vector<AbbrevEntry>::iterator first_not_before(std::string_view name) {
    auto& list = abbrev_state.list;
    return std::lower_bound(list.begin(), list.end(), name,
                            [](const AbbrevEntry& e, std::string_view n) { return e.name < n; });
}

bool expands_here() {
    const Buffer* b = text_state.current_buffer;
    return b && (b->modes & MD_ABBREV) && !(b->modes & MD_VIEW);
}

// The pending word is replaced only where it stands whole before the dot: text that
// changed under it (a count, a macro, a hook) or a word typed onto the end of
// another word is left as it is.
bool word_stands_before_dot(std::string_view word) {
    const Window* w = window_state.current_window;
    if (!w || w->dot_line == w->buffer->header_line) return false;
    int32_t end = w->dot_offset, start = end - static_cast<int32_t>(word.size());
    if (start < 0 || end > w->dot_line->used) return false;
    if (w->dot_line->view().substr(static_cast<size_t>(start), word.size()) != word) return false;
    return start == 0 || !is_word_char(w->dot_line->at(start - 1));
}

// A space of the expansion beyond the fill column wraps as a typed one does.
bool wraps_before_space() {
    const Buffer* b = text_state.current_buffer;
    return (b->modes & MD_WRAP) && word_state.fillcol > 0 && current_column() > word_state.fillcol;
}

// The wrap hook, but a command hook without the undo boundary that execute_binding
// writes before it: the whole expansion stays one undo step.
void run_wrap_hook() {
    const KeyBinding& hook = hook_state.wraphook;
    if (hook.kind == BIND_COMMAND && hook.command) run_command(*hook.command, FALSE, 1);
    else run_hook(hook);
}

}  // namespace

void abbrev_init() {
    abbrev_state = AbbrevState{};
}

int abbrev_add(std::string_view name, std::string_view value) {
    name = name.substr(0, std::min(name.size(), ABBREV_NAME_MAX));
    abbrev_delete(name);
    try {
        AbbrevEntry entry{std::string(name), std::string(value)};
        abbrev_state.list.insert(first_not_before(name), std::move(entry));
    } catch (const std::bad_alloc&) {
        write_message("%%Out of memory");
        return FALSE;
    }
    return TRUE;
}

std::optional<std::string> abbrev_lookup(std::string_view name) {
    auto it = first_not_before(name);
    if (it == abbrev_state.list.end() || it->name != name) return std::nullopt;
    return it->value;
}

int abbrev_delete(std::string_view name) {
    auto it = first_not_before(name);
    if (it == abbrev_state.list.end() || it->name != name) return FALSE;
    abbrev_state.list.erase(it);
    return TRUE;
}

int abbrev_clear() {
    abbrev_state.list.clear();
    return TRUE;
}

void abbrev_note_char(int c) {
    const Buffer* b = text_state.current_buffer;
    if (!b || !(b->modes & MD_ABBREV)) return;
    std::string& word = abbrev_state.pending_word;
    if (word.size() >= PENDING_WORD_MAX) word.erase(0, word.size() - PENDING_WORD_MAX + 1);
    word += static_cast<char>(c);
}

void abbrev_expand() {
    if (!expands_here()) return;
    std::string word = std::move(abbrev_state.pending_word);
    abbrev_state.pending_word.clear();
    if (word.empty()) return;
    // A copy: the wrap hook may change the list while the expansion goes in.
    std::optional<std::string> value = abbrev_lookup(word);
    if (!value || !word_stands_before_dot(word)) return;
    Buffer* buffer = text_state.current_buffer;
    if (delete_chars(-static_cast<long>(word.size()), false) != TRUE) return;
    for (char c : *value) {
        if (text_state.current_buffer != buffer) return;  // a hook went elsewhere
        int status;
        if (c == LINE_BREAK) {
            status = insert_newline();
        } else {
            if (c == ' ' && wraps_before_space()) run_wrap_hook();
            status = insert_chars(1, static_cast<unsigned char>(c));
        }
        if (status != TRUE) return;
    }
    if (abbrev_state.abbell) sound_bell();
}

void abbrev_typed_key(int code) {
    // Only a key that types a character can add to the word; ^X^Q has the low byte
    // of "Q" and still is a command key.
    if (code >= 0x20 && code <= 0xFF && is_word_char(code)) abbrev_note_char(code);
    else abbrev_expand();
}

void abbrev_after_insert() {
    if (!abbrev_state.abquick || !expands_here()) return;
    if (!abbrev_lookup(abbrev_state.pending_word)) return;
    // Its own undo step: one undo gives back the word as it was typed.
    record_undo(UNDO_CMND, 0, nullptr);
    abbrev_expand();
}
