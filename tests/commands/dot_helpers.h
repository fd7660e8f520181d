// Test helpers: where the current window's dot is, and putting it somewhere.
#pragma once
#include <cstdint>
#include <utility>

#include "display/window.h"
#include "text/buffer.h"

// 1 for the first line; the header line counts as one past the last line.
inline int line_index_of(const Line* line) {
    const Line* header = window_state.current_window->buffer->header_line;
    int i = 1;
    for (const Line* l = header->next; l != line && l != header; l = l->next) ++i;
    return i;
}

inline Line* nth_line(int index) {
    Line* l = window_state.current_window->buffer->header_line->next;
    while (--index > 0) l = l->next;
    return l;
}

// (line number, offset) of the dot.
inline std::pair<int, int32_t> dot() {
    const Window* w = window_state.current_window;
    return {line_index_of(w->dot_line), w->dot_offset};
}

inline void put_dot(int line, int32_t offset) {
    Window* w = window_state.current_window;
    w->dot_line = nth_line(line);
    w->dot_offset = offset;
}

inline bool dot_at_end() {
    const Window* w = window_state.current_window;
    return w->dot_line == w->buffer->header_line;
}

using Pos = std::pair<int, int32_t>;
