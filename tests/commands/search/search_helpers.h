// Helpers for the search tests: a buffer text, a pattern, a hunt, and where dot is.
#pragma once
#include <string>
#include <string_view>

#include "commands/search/search.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"
#include "display/window.h"

inline Buffer* search_buffer() { return text_state.current_buffer; }
inline Window* search_window() { return window_state.current_window; }

inline void set_modes(int modes) { search_buffer()->modes = modes; }

// The text of the current buffer with "|" at dot.
inline std::string text_with_dot() {
    std::string out;
    const Buffer* b = search_buffer();
    const Window* w = search_window();
    for (const Line* l = b->header_line->next;; l = l->next) {
        if (l == w->dot_line && l == b->header_line) out += '|';
        if (l == b->header_line) break;
        std::string_view t = l->view();
        if (l == w->dot_line) {
            out += std::string(t.substr(0, static_cast<size_t>(w->dot_offset))) + "|" +
                   std::string(t.substr(static_cast<size_t>(w->dot_offset)));
        } else {
            out += std::string(t);
        }
        out += '\n';
    }
    return out;
}

// Sets the pattern as a typed one would be, compiling it in MAGIC mode.
inline int use_pattern(std::string_view pattern) {
    set_search_pattern(pattern);
    if (search_buffer()->modes & MD_MAGIC) return compile_magic_pattern();
    return TRUE;
}

inline void dot_to(int line_number, int32_t offset) {
    Line* l = search_buffer()->header_line->next;
    while (--line_number > 0) l = l->next;
    search_window()->dot_line = l;
    search_window()->dot_offset = offset;
}
