// newline-and-indent.
#include "commands/indentation.h"
#include "core/editor.h"
#include "display/byte_cells.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

Window* current() { return window_state.current_window; }

int hardtab() { return draw_rules().hardtab; }

// The width of a line's leading blanks and tabs; with no tab stops the count ends at
// the first tab.
long long indent_width(const Line* line) {
    int tab = hardtab();
    long long column = 0;
    for (int32_t i = 0; i < line->used; ++i) {
        unsigned char c = line->at(i);
        if (c == ' ') ++column;
        else if (c == '\t' && tab > 0) column = next_tab_stop(column, tab);
        else break;
    }
    return column;
}

}  // namespace

int cmd_newline_and_indent(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    int tab = hardtab();
    while (n-- > 0) {
        long long column = indent_width(current()->dot_line);
        if (int status = insert_newline(); status != TRUE) return status;
        long long tabs = tab > 0 ? column / tab : 0;
        long long blanks = tab > 0 ? column % tab : column;
        if (insert_chars(static_cast<int>(tabs), '\t') != TRUE || insert_chars(static_cast<int>(blanks), ' ') != TRUE)
            return FALSE;
    }
    return TRUE;
}
