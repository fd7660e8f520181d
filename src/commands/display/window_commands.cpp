// The window commands and the screen-size commands.
#include <algorithm>
#include <new>

#include "commands/movement.h"
#include "ground/status.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "text/line.h"
#include "text/memory.h"

namespace {

// Back n lines, stopping at the first line of the buffer.
Line* lines_back(Line* lp, const Line* header, long n) {
    while (n-- > 0 && lp->prev != header) lp = lp->prev;
    return lp;
}

// Walks the list to its end; null when there are no windows.
Window* last_window() {
    Window* w = window_list();
    while (w && w->next) w = w->next;
    return w;
}

// The resize commands refuse n >= text_rows + slack. With modeflag set, a window of 5 rows can
// give up at most 4 and keeps one; with it clear, it can give up all 5.
int mode_line_slack() { return display_state.modeflag ? 0 : 1; }

}  // namespace

// The argument is the row to reframe to, 0 without one. The window is just flagged here; nothing
// is drawn yet.
int cmd_redraw_display(int f, int n) {
    Window* w = window_state.current_window;
    w->reframe_row = f ? n : 0;
    w->flags |= WIN_REFRAME;
    return TRUE;
}

// With an argument just the current window is reframed; without one the whole screen is marked
// garbled.
int cmd_clear_and_redraw(int f, int) {
    if (f) {
        window_state.current_window->reframe_row = 0;
        window_state.current_window->flags |= WIN_REFRAME;
    } else {
        display_state.screen_garbled = true;
    }
    return TRUE;
}

int cmd_next_window(int f, int n) {
    if (f) {
        int count = window_count();
        // Negative numbers count from the bottom: with 3 windows, -1 becomes 3 and -3 becomes 1,
        // while -4 becomes 0 and is refused like a plain 0.
        if (n < 0) n += count + 1;
        if (n <= 0 || n > count) {
            write_message("Window number out of range");
            return FALSE;
        }
        Window* w = window_list();
        while (--n > 0) w = w->next;
        select_window(w);
        return TRUE;
    }
    Window* w = window_state.current_window->next;
    select_window(w ? w : window_list());
    return TRUE;
}

int cmd_previous_window(int f, int n) {
    // The sign is flipped, so argument 1 picks the last window and -1 the first.
    if (f) return cmd_next_window(TRUE, -n);
    Window* w = window_above(window_state.current_window);
    select_window(w ? w : last_window());
    return TRUE;
}

int cmd_move_window_down(int f, int n) { return cmd_move_window_up(f, -n); }

int cmd_move_window_up(int, int n) {
    Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    Line* lp = w->top_line;
    if (n >= 0) {
        for (long k = 0; k < n && lp->prev != header; ++k) lp = lp->prev;
    } else {
        // Widened before it is negated, so the lowest int does not overflow where long is the
        // wider type.
        lp = lines_forward(lp, header, -static_cast<long>(n));
    }
    w->top_line = lp;
    w->flags |= WIN_REDRAW;
    // Dot stays put if its line is still among the text_rows lines from the new top. It is
    // compared before the header test, so a dot on the header line, past the last text line,
    // counts as visible too.
    const Line* p = lp;
    for (int k = 0; k < w->text_rows; ++k) {
        if (p == w->dot_line) return TRUE;
        if (p == header) break;
        p = p->next;
    }
    // Dot has scrolled out of sight and goes to the middle: with 10 rows, 5 lines below the top
    // line.
    w->dot_line = lines_forward(lp, header, w->text_rows / 2);
    w->dot_offset = 0;
    w->flags |= WIN_MOVED;
    return TRUE;
}

int cmd_delete_other_windows(int, int) {
    Window* current = window_state.current_window;
    // Windows above go first, each unlinked before it is freed, until the current one heads the
    // list; the second loop drops those below.
    while (window_list() != current) {
        Window* gone = window_list();
        set_first_window(gone->next);
        window_free(gone);
    }
    while (Window* gone = current->next) {
        current->next = gone->next;
        window_free(gone);
    }
    // Needs the old top_row, so it comes before the reset. A window that began at row 12 starts 12
    // lines earlier, which keeps its text at the same screen rows unless the buffer begins sooner.
    current->top_line = lines_back(current->top_line, current->buffer->header_line, current->top_row);
    current->top_row = 0;
    current->text_rows = std::max(terminal().rows - 1, 0);
    current->flags |= WIN_REDRAW | WIN_MODELINE;
    return TRUE;
}

int cmd_delete_window(int, int) {
    Window* current = window_state.current_window;
    if (!window_list()->next) {
        write_message("Can not delete this window");
        return FALSE;
    }
    Window* heir = nullptr;
    for (Window* w = window_list(); w; w = w->next) {
        if (w == current) continue;
        // The top window's heir starts right below its mode line: 10 rows from row 0 put that line
        // on row 10 and the heir at 11. Any other window goes to the one whose mode line is the
        // row just above it.
        if (current->top_row == 0 ? w->top_row == current->text_rows + 1
                                  : w->top_row + w->text_rows == current->top_row - 1) {
            heir = w;
            break;
        }
    }
    if (!heir) return FALSE;
    if (current->top_row == 0) heir->top_row = 0;
    // The extra row is the deleted window's mode line.
    heir->text_rows += current->text_rows + 1;
    if (window_list() == current) {
        set_first_window(current->next);
    } else {
        window_above(current)->next = current->next;
    }
    window_free(current);
    heir->flags |= WIN_REDRAW;
    select_window(heir);
    return TRUE;
}

int cmd_split_current_window(int f, int n) { return split_current_window(f, n); }

// Takes n rows from the window below, or from the one above when the current window is last. The
// two text_rows keep their sum, and a negative n shrinks instead.
int cmd_grow_window(int f, int n) {
    if (n < 0) return cmd_shrink_window(f, -n);
    Window* current = window_state.current_window;
    if (!window_list()->next) {
        write_message("Only one window");
        return FALSE;
    }
    Window* below = current->next;
    Window* neighbour = below ? below : window_above(current);
    if (n >= neighbour->text_rows + mode_line_slack()) {
        write_message("Impossible change");
        return FALSE;
    }
    if (below) {
        // The neighbour loses its first n rows, so its top line advances as far as its top row and
        // the remaining text does not shift on the screen.
        neighbour->top_line = lines_forward(neighbour->top_line, neighbour->buffer->header_line, n);
        neighbour->top_row += n;
    } else {
        // Growing upwards: the top line goes back with the top row, fewer than n lines if the
        // buffer starts sooner.
        current->top_line = lines_back(current->top_line, current->buffer->header_line, n);
        current->top_row -= n;
    }
    current->text_rows += n;
    neighbour->text_rows -= n;
    current->flags |= WIN_REDRAW | WIN_MODELINE;
    neighbour->flags |= WIN_REDRAW | WIN_MODELINE;
    return TRUE;
}

// The reverse of cmd_grow_window, so the limit is tested on the current window, which is the one
// giving up rows.
int cmd_shrink_window(int f, int n) {
    if (n < 0) return cmd_grow_window(f, -n);
    Window* current = window_state.current_window;
    if (!window_list()->next) {
        write_message("Only one window");
        return FALSE;
    }
    if (n >= current->text_rows + mode_line_slack()) {
        write_message("Impossible change");
        return FALSE;
    }
    Window* below = current->next;
    Window* neighbour = below ? below : window_above(current);
    if (below) {
        neighbour->top_line = lines_back(neighbour->top_line, neighbour->buffer->header_line, n);
        neighbour->top_row -= n;
    } else {
        current->top_line = lines_forward(current->top_line, current->buffer->header_line, n);
        current->top_row += n;
    }
    current->text_rows -= n;
    neighbour->text_rows += n;
    current->flags |= WIN_REDRAW | WIN_MODELINE;
    neighbour->flags |= WIN_REDRAW | WIN_MODELINE;
    return TRUE;
}

int cmd_resize_window(int f, int n) {
    if (!f) return TRUE;
    // The wanted height becomes a difference: 20 from 12 rows grows by 8, 5 from 12 shrinks by 7.
    // The clamp keeps the cast, and the negation in cmd_grow_window, within int.
    long change = static_cast<long>(n) - window_state.current_window->text_rows;
    return cmd_grow_window(TRUE, static_cast<int>(std::clamp(change, -100000L, 100000L)));
}

// Steps to the next window, pages there and steps back. The argument goes to the paging alone,
// whose status is returned; with one window the step wraps round, and that window itself scrolls.
int cmd_scroll_next_up(int f, int n) {
    cmd_next_window(FALSE, 1);
    int status = cmd_previous_page(f, n);
    cmd_previous_window(FALSE, 1);
    return status;
}

int cmd_scroll_next_down(int f, int n) {
    cmd_next_window(FALSE, 1);
    int status = cmd_next_page(f, n);
    cmd_previous_window(FALSE, 1);
    return status;
}

int cmd_save_window(int, int) {
    window_state.saved_window = window_state.current_window;
    return TRUE;
}

int cmd_restore_window(int, int) {
    // The saved pointer is just compared with the windows in the list, never followed, as its
    // window may have been deleted since.
    for (Window* w = window_list(); w; w = w->next) {
        if (w == window_state.saved_window) {
            select_window(w);
            return TRUE;
        }
    }
    write_message("[No such window exists]");
    return FALSE;
}

int cmd_change_screen_size(int f, int n) {
    TerminalDriver& t = terminal();
    // n counts one row more than t.rows, so 25 sets t.rows to 24; without an argument the largest
    // size is taken.
    if (!f) n = t.max_rows + 1;
    if (n < 3 || n > t.max_rows + 1) {
        write_message("%%Screen size out of range");
        return FALSE;
    }
    if (n == t.rows + 1) return TRUE;
    display_grow_images();
    window_fit_rows(n - 1);
    t.rows = n - 1;
    display_state.screen_garbled = true;
    return TRUE;
}

int cmd_change_screen_width(int f, int n) {
    TerminalDriver& t = terminal();
    if (!f) n = t.max_columns;
    if (n < 10 || n > t.max_columns) {
        write_message("%%Screen width out of range");
        return FALSE;
    }
    t.columns = n;
    // A width of 80 gives a margin of 8 and a scroll size of 64.
    t.margin = n / 10;
    t.scroll_size = n - 2 * (n / 10);
    // n is at least 10 here, so the clamp's upper bound stays above its lower one.
    display_state.hjump = std::clamp(display_state.hjump, 1, n - 1);
    for (Window* w = window_list(); w; w = w->next) w->flags |= WIN_MOVED | WIN_REDRAW | WIN_MODELINE;
    display_state.screen_garbled = true;
    return TRUE;
}

int cmd_change_screen_column(int f, int n) {
    TerminalDriver& t = terminal();
    if (!f) n = 0;
    // The shown columns must fit within the maximum: with 132 possible and 80 in use, the origin
    // may be 0 to 52.
    if (n < 0 || n > t.max_columns - t.columns) {
        write_message("%%Column origin out of range");
        return FALSE;
    }
    t.column_origin = n;
    display_state.screen_garbled = true;
    return TRUE;
}

int cmd_change_screen_row(int f, int n) {
    TerminalDriver& t = terminal();
    if (!f) n = 0;
    // Same rule for rows; at full height 0 is the one origin accepted.
    if (n < 0 || n > t.max_rows - t.rows) {
        write_message("%%Row origin out of range");
        return FALSE;
    }
    t.row_origin = n;
    display_state.screen_garbled = true;
    return TRUE;
}
