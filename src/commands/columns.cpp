#include "commands/columns.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "display/byte_cells.h"
#include "display/window.h"
#include "text/line.h"

namespace {

// Columns are summed in 64 bits: a long line of control characters would pass INT_MAX.
int clamp_column(long long column) { return column > INT_MAX ? INT_MAX : static_cast<int>(column); }

// The columns from the start of a line to offset (or to the first character that is
// no blank or tab, with leading_only), character by character.
int columns_to(const Line* line, int32_t offset, bool leading_only) {
    DrawRules rules = draw_rules();
    std::string_view text = line->view();
    size_t end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, line->used));
    long long column = 0;
    for (size_t i = 0; i < end;) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (leading_only && b != ' ' && b != '\t') break;
        if (b < 0x80 || !rules.utf8) {
            column = column_after(column, b, rules);
            ++i;
            continue;
        }
        TextChar ch = text_high_char_at(text, i);
        column = char_column_after(column, ch, rules);
        i += static_cast<size_t>(ch.length);
    }
    return clamp_column(column);
}

}  // namespace

int current_column(bool leading_only) {
    const Window* w = window_state.current_window;
    return columns_to(w->dot_line, w->dot_offset, leading_only);
}

int display_column(const Line* line, int32_t offset) { return columns_to(line, offset, false); }

bool move_to_column(int column) {
    Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    DrawRules rules = draw_rules();
    std::string_view text = line->view();
    long long reached = 0;
    size_t offset = 0;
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
