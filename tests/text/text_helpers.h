// Small helpers for the text-model tests: the dot, lines by number, a second window.
#pragma once
#include <string>

#include "ground/status.h"
#include "display/screen.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

inline Window* cur_window() { return window_state.current_window; }
inline Buffer* cur_buffer() { return text_state.current_buffer; }

// Line k (1-based) of the current buffer; the header line past the end.
inline Line* line_at(int k) {
    Line* header = cur_buffer()->header_line;
    Line* l = header->next;
    while (--k > 0 && l != header) l = l->next;
    return l;
}

inline void place_dot(int line, int32_t offset) {
    cur_window()->dot_line = line_at(line);
    cur_window()->dot_offset = offset;
}

// Line number (1-based, walking from the top) of a position's line.
inline int walk_number(const Line* target) {
    const Line* header = cur_buffer()->header_line;
    int n = 1;
    for (const Line* l = header->next; l != header && l != target; l = l->next) ++n;
    return n;
}

// Splits the current window; returns the other window on the current buffer.
inline Window* split_for_second_window() {
    cmd_split_current_window(FALSE, 1);
    for (Window* w = window_list(); w; w = w->next)
        if (w != cur_window() && w->buffer == cur_buffer()) return w;
    return nullptr;
}
