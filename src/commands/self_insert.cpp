// Typing: a typed character goes in n times (over the text in OVER and REPLACE
// modes), and a paste from the terminal goes in as text.
#include <string>
#include <string_view>

#include "services/core/command_core.h"
#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "commands/indentation.h"
#include "ground/status.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// A tab that still spans columns after this one survives typing in OVER mode.
bool replaces_char_under_dot(const Buffer* buffer, const Window* window) {
    if (buffer->modes & MD_REP) return true;
    int hardtab = text_state.hardtab;
    if (window->dot_line->at(window->dot_offset) != '\t' || hardtab == 0) return true;
    return current_column() % hardtab == hardtab - 1;
}

// n copies of a typed character; in C mode "}" lines up with its partner's line and
// "#" goes to the left margin. A character of several bytes goes in whole.
int insert_typed(int c, std::string_view text, int n) {
    if (text.size() > 1) return insert_character_copies(text, n);
    if (text_state.current_buffer->modes & MD_CMODE) {
        if (c == '}') return insert_close_fence(n, c);
        if (c == '#') return insert_hash();
    }
    return insert_chars(n, c);
}

}  // namespace

int self_insert(int c, int n) {
    Buffer* buffer = text_state.current_buffer;
    Window* window = window_state.current_window;
    // The whole character whose lead byte was typed, in UTF-8 mode.
    std::string text(1, static_cast<char>(c));
    if (core_state.key_text.size() > 1 && static_cast<unsigned char>(core_state.key_text[0]) == c)
        text = core_state.key_text;
    core_state.key_text.clear();
    int status = TRUE;
    auto before_end = [&] { return window->dot_offset < window->dot_line->used; };
    if ((buffer->modes & (MD_OVER | MD_REP)) && before_end()) {
        do {
            if (replaces_char_under_dot(buffer, window)) {
                record_undo_char(UNDO_CPOS, 0, 0);
                status = delete_chars(char_length_at(window->dot_line->view(),
                                                     static_cast<size_t>(window->dot_offset), text_state.utf8),
                                      false);
                if (status != TRUE) return status;
            }
            status = insert_typed(c, text, 1);
            --n;
        } while (n > 0 && before_end() && status == TRUE);
    }
    if (n > 0 && status == TRUE) status = insert_typed(c, text, n);
    return status;
}

int insert_paste() {
    CoreState& s = core_state;
    s.this_flag = 0;
    if (in_view_mode()) {
        s.last_flag = 0;
        return refuse_in_view_mode();
    }
    std::string_view pasted = s.paste_text;
    std::string text;
    text.reserve(pasted.size());
    for (size_t i = 0; i < pasted.size(); ++i) {
        char c = pasted[i];
        if (c == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n') ++i;
        text += c == '\r' || c == '\n' ? LINE_BREAK : c;
    }
    int status = insert_string(text);
    s.last_flag = 0;
    return status;
}
