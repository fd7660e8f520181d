#include "services/editing/columns.h"

#include <algorithm>
#include <string_view>

#include "ground/byte_cells.h"
#include "ground/utf8.h"
#include "services/editing/case_tables.h"
#include "display/column_checkpoints.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

int current_column(bool leading_only) {
    const Window* w = window_state.current_window;
    return display_column(w->dot_line, w->dot_offset, leading_only);
}

bool move_to_column(int column) {
    Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    DrawRules rules = draw_rules();
    std::string_view text = line->view();
    // The walk passes every checkpoint before the column: it may start at the last one.
    LinePoint from = line_point_before_column(line, static_cast<long long>(column) - 1);
    long long reached = from.column;
    size_t offset = static_cast<size_t>(from.offset);
    while (offset < text.size() && reached < column) offset = pass_char(text, offset, reached, rules);
    w->dot_offset = static_cast<int32_t>(offset);
    return reached >= column;
}

bool is_word_char(int c) {
    unsigned char byte = static_cast<unsigned char>(c & 0xFF);
    if (!word_state.wchars.empty()) return word_state.wchars.find(static_cast<char>(byte)) != std::string::npos;
    return is_letter(byte) || (byte >= '0' && byte <= '9') || byte == '_';
}

bool at_word_char() {
    const Window* w = window_state.current_window;
    if (w->dot_offset >= w->dot_line->used) return false;
    unsigned char c = w->dot_line->at(w->dot_offset);
    // UTF-8 mode: a character of several bytes (a letter of most scripts) belongs to
    // words, unless $wchars names the word characters byte by byte.
    if (c >= 0x80 && text_state.utf8 && word_state.wchars.empty() &&
        utf8_sequence_length(w->dot_line->view(), static_cast<size_t>(w->dot_offset)) > 1)
        return true;
    return is_word_char(c);
}
