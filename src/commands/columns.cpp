#include "commands/columns.h"

#include <climits>

#include "display/byte_cells.h"
#include "display/window.h"
#include "text/line.h"

namespace {

// Columns are summed in 64 bits: a long line of control characters would pass INT_MAX.
int clamp_column(long long column) { return column > INT_MAX ? INT_MAX : static_cast<int>(column); }

}  // namespace

int current_column(bool leading_only) {
    const Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    DrawRules rules = draw_rules();
    long long column = 0;
    for (int32_t i = 0; i < w->dot_offset && i < line->used; ++i) {
        unsigned char c = line->at(i);
        if (leading_only && c != ' ' && c != '\t') break;
        column = column_after(column, c, rules);
    }
    return clamp_column(column);
}

bool move_to_column(int column) {
    Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    DrawRules rules = draw_rules();
    long long reached = 0;
    int32_t offset = 0;
    while (offset < line->used && reached < column) reached = column_after(reached, line->at(offset++), rules);
    w->dot_offset = offset;
    return reached >= column;
}
