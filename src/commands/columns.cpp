/*
 * Ties the current window's dot to display columns: one function reads the dot's column, the other
 * walks the dot line character by character from a checkpoint and puts the dot where the wanted
 * column is reached.
 */
#include "commands/columns.h"

#include <algorithm>
#include <string_view>

#include "display/byte_cells.h"
#include "display/column_checkpoints.h"
#include "display/window.h"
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
    // A wide character is not split: if one spans columns 4 to 8 and column 6 is wanted, the dot
    // lands after it. A line that ends too early leaves the dot at its end and gives false.
    while (offset < text.size() && reached < column) {
        unsigned char b = static_cast<unsigned char>(text[offset]);
        if (b < 0x80 || !rules.utf8) {
            reached = column_after(reached, b, rules);
            ++offset;
            continue;
        }
        TextChar ch = text_high_char_at(text, offset);
        reached = char_column_after(reached, ch, rules);
        offset += static_cast<size_t>(ch.length);
    }
    w->dot_offset = static_cast<int32_t>(offset);
    return reached >= column;
}
