// newline-and-indent and the C mode of newline, "}" and "#".
#include <string>

#include "services/editing/columns.h"
#include "commands/indentation.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/byte_cells.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr size_t COPIED_INDENT_MAX = 127;

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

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

bool only_blanks_before_dot() {
    const Window* w = current();
    for (int32_t i = 0; i < w->dot_offset; ++i)
        if (!is_blank(w->dot_line->at(i))) return false;
    return true;
}

// Blanks and tabs from the dot's column up to `target`: tabs while a whole tab fits,
// or blanks only when soft tabs are in use.
int indent_to(long long target) {
    int tab = hardtab();
    bool tabs = tab > 0 && tab_state.softtab == 0;
    while (true) {
        long long column = current_column();
        if (column >= target) return TRUE;
        bool use_tab = tabs && next_tab_stop(column, tab) <= target;
        if (int status = insert_chars(1, use_tab ? '\t' : ' '); status != TRUE) return status;
    }
}

}  // namespace

int cmd_newline_and_indent(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    int tab = hardtab();
    for (int done = 0; done < n; ++done) {
        // A huge count takes long and much memory: the abort key stops it.
        if (done % INTERRUPT_STEPS == INTERRUPT_STEPS - 1 && keyboard_interrupted())
            return cmd_abort_command(FALSE, 1);
        long long column = indent_width(current()->dot_line);
        if (int status = insert_newline(); status != TRUE) return status;
        long long tabs = tab > 0 ? column / tab : 0;
        long long blanks = tab > 0 ? column % tab : column;
        if (insert_chars(static_cast<int>(tabs), '\t') != TRUE || insert_chars(static_cast<int>(blanks), ' ') != TRUE)
            return FALSE;
    }
    return TRUE;
}

int c_mode_newline() {
    Window* w = current();
    while (w->dot_offset > 0 && is_blank(w->dot_line->at(w->dot_offset - 1)))
        if (delete_chars(-1, false) != TRUE) return FALSE;
    bool after_brace = w->dot_offset > 0 && w->dot_line->at(w->dot_offset - 1) == '{';
    if (insert_newline() != TRUE) return FALSE;
    // Text followed the dot: the line keeps what it has.
    if (w->dot_line->used > 0) return TRUE;
    const Line* header = w->buffer->header_line;
    const Line* above = w->dot_line;
    while (above != header && above->used == 0) above = above->prev;
    std::string indent;
    for (int32_t i = 0; above != header && i < above->used && indent.size() < COPIED_INDENT_MAX; ++i) {
        unsigned char c = above->at(i);
        if (!is_blank(c)) break;
        indent += static_cast<char>(c);
    }
    for (char c : indent)
        if (int status = insert_chars(1, static_cast<unsigned char>(c)); status != TRUE) return status;
    // One level deeper after an opening brace.
    if (after_brace) return cmd_handle_tab(FALSE, 1);
    return TRUE;
}

int insert_close_fence(int n, int c) {
    Window* w = current();
    FencePlace found;
    if (!only_blanks_before_dot() || !find_opening_fence({w->dot_line, w->dot_offset}, c, nullptr, found))
        return insert_chars(n, c);
    // The fence lines up with the line that holds its partner.
    long long target = indent_width(found.line);
    while (current_column() > target)
        if (int status = delete_chars(-1, false); status != TRUE) return status;
    if (int status = indent_to(target); status != TRUE) return status;
    return insert_chars(n, c);
}

int insert_hash() {
    Window* w = current();
    if (w->dot_offset > 0 && only_blanks_before_dot()) {
        if (int status = delete_chars(-static_cast<long>(w->dot_offset), false); status != TRUE) return status;
    }
    return insert_chars(1, '#');
}
