#include "commands/columns.h"

#include <climits>

#include "display/display.h"
#include "display/window.h"
#include "text/line.h"

namespace {

// Columns are summed in 64 bits: a long line of control characters would pass INT_MAX.
int clamp_column(long long column) { return column > INT_MAX ? INT_MAX : static_cast<int>(column); }

}  // namespace

long long column_after(long long column, unsigned char c) {
    int hardtab = text_state.hardtab;
    if (c == '\t' && hardtab > 0) return column + hardtab - column % hardtab;
    if (display_state.disphigh && c >= 128) {
        column += 2;
        c = static_cast<unsigned char>(c - 128);
    }
    return column + ((c < 32 || c == 127) ? 2 : 1);
}

int current_column(bool leading_only) {
    const Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    long long column = 0;
    for (int32_t i = 0; i < w->dot_offset && i < line->used; ++i) {
        unsigned char c = line->at(i);
        if (leading_only && c != ' ' && c != '\t') break;
        column = column_after(column, c);
    }
    return clamp_column(column);
}

int display_column(const Line* line, int32_t offset) {
    long long column = 0;
    for (int32_t i = 0; i < offset && i < line->used; ++i) column = column_after(column, line->at(i));
    return clamp_column(column);
}

bool move_to_column(int column) {
    Window* w = window_state.current_window;
    const Line* line = w->dot_line;
    long long reached = 0;
    int32_t offset = 0;
    while (offset < line->used && reached < column) reached = column_after(reached, line->at(offset++));
    w->dot_offset = offset;
    return reached >= column;
}
