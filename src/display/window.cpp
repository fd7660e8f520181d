// Windows: the window list of the current screen, buffer attachment and the
// operations other subsystems use.
#include <algorithm>
#include <new>

#include "ground/status.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "text/line.h"
#include "text/memory.h"

void flag_mode_lines() {
    for (Window* w = window_list(); w; w = w->next) w->flags |= WIN_MODELINE;
}

void flag_all_windows() {
    for (Window* w = window_list(); w; w = w->next) w->flags |= WIN_REDRAW | WIN_MODELINE;
}

void window_attach(Window* window, Buffer* buffer) { view_attach(window, buffer); }

void window_release_buffer(Window* window) { view_detach(window); }

void window_free(Window* window) {
    if (!window) return;
    window_release_buffer(window);
    if (window_state.saved_window == window) window_state.saved_window = nullptr;
    window->~Window();
    memory_free(window);
}

void select_window(Window* window) {
    window_state.current_window = window;
    text_state.current_view = window;
    text_state.current_buffer = window->buffer;
    flag_mode_lines();
}

int current_window_line() {
    const Window* w = window_state.current_window;
    if (!w || !w->buffer) return 0;
    const Line* header = w->buffer->header_line;
    int n = 1;
    for (const Line* lp = w->top_line; lp; lp = lp->next, ++n) {
        if (lp == w->dot_line) return n;
        if (lp == header) break;
    }
    // The dot is above the top line (no update since it moved).
    n = 0;
    for (const Line* lp = w->top_line; lp && lp != header; --n) {
        lp = lp->prev;
        if (lp == w->dot_line) return n;
    }
    return 1;
}

int current_window_number() {
    int n = 1;
    for (Window* w = window_list(); w; w = w->next, ++n)
        if (w == window_state.current_window) return n;
    return 0;
}

int window_count() {
    int n = 0;
    for (Window* w = window_list(); w; w = w->next) ++n;
    return n;
}

Line* lines_forward(Line* lp, const Line* header, long n) {
    while (n-- > 0 && lp != header) lp = lp->next;
    return lp;
}

Window* window_above(Window* w) {
    Window* prev = nullptr;
    for (Window* p = window_list(); p && p != w; p = p->next) prev = p;
    return prev;
}

void set_first_window(Window* w) {
    if (Screen* s = current_screen()) s->first_window = w;
}

int split_current_window(int f, int n) {
    Window* current = window_state.current_window;
    int minimum = display_state.modeflag ? 3 : 2;
    if (current->text_rows < minimum) {
        write_message("Cannot split a %d line window", current->text_rows);
        return FALSE;
    }
    void* memory = memory_alloc(sizeof(Window));
    if (!memory) {
        force_message("%Out of memory");
        return FALSE;
    }
    Window* fresh = new (memory) Window{};
    window_attach(fresh, current->buffer);
    fresh->dot_line = current->dot_line;
    fresh->dot_offset = current->dot_offset;
    fresh->mark_line = current->mark_line;
    fresh->mark_offset = current->mark_offset;
    fresh->first_column = current->first_column;
    fresh->flags = 0;
    fresh->reframe_row = 0;
    fresh->foreground = terminal_state.global_foreground;
    fresh->background = terminal_state.global_background;

    const Line* header = current->buffer->header_line;
    int upper = (current->text_rows - 1) / 2;
    int lower = current->text_rows - 1 - upper;
    int d = 0;
    for (const Line* lp = current->top_line; lp != current->dot_line; lp = lp->next) {
        if (lp == header) {
            d = 0;  // the dot is above the window: as if on its top row
            break;
        }
        ++d;
    }
    Line* line = current->top_line;
    Line* fresh_top = line;
    if ((!f && d <= upper) || (f && n == 1)) {
        if (d == upper) line = lines_forward(line, header, 1);
        current->text_rows = upper;
        fresh->next = current->next;
        current->next = fresh;
        fresh->top_row = current->top_row + upper + 1;
        fresh->text_rows = lower;
    } else {
        Window* above = window_above(current);
        fresh->next = current;
        if (above) above->next = fresh;
        else set_first_window(fresh);
        fresh->top_row = current->top_row;
        fresh->text_rows = upper;
        current->top_row += upper + 1;
        current->text_rows = lower;
        line = lines_forward(line, header, upper + 1);
    }
    current->top_line = fresh->top_line = line;
    // With the dot at the empty end of the buffer the walk above can land on the
    // header line, and both windows would show nothing of the text: the window
    // above then keeps the lines it showed.
    if (line == header && fresh->next == current) fresh->top_line = fresh_top;
    current->flags |= WIN_REDRAW | WIN_MODELINE;
    fresh->flags |= WIN_REDRAW | WIN_MODELINE;
    return TRUE;
}

int show_buffer(Buffer* bp) {
    if (!bp) return FALSE;
    bool shown = false;
    for (Window* w = window_list(); w; w = w->next) shown |= w->buffer == bp;
    if (!shown) {
        if (message_state.popflag) return popup_list(bp);
        if (!window_list()->next && split_current_window(FALSE, 1) != TRUE) return FALSE;
        Window* target = window_list();
        while (target && target == window_state.current_window) target = target->next;
        if (!target) return FALSE;
        window_release_buffer(target);
        window_attach(target, bp);
    }
    views_start_at(bp, bp->header_line->next);
    bp->modes |= MD_VIEW;
    flag_mode_lines();
    return TRUE;
}

void window_fit_rows(int rows) {
    Window* first = window_list();
    if (!first) return;
    // Keep the windows that still get a text row above their mode line.
    Window* last = first;
    for (Window* w = first->next; w && w->top_row <= rows - 2; w = w->next) last = w;
    while (Window* gone = last->next) {
        last->next = gone->next;
        if (window_state.current_window == gone) window_state.current_window = nullptr;
        window_free(gone);
    }
    if (first->top_row != 0) first->top_row = 0;
    last->text_rows = std::max(rows - 1 - last->top_row, 0);
    for (Window* w = first; w; w = w->next) w->flags |= WIN_REDRAW | WIN_MODELINE;
    if (!window_state.current_window) window_state.current_window = first;
    text_state.current_view = window_state.current_window;
    text_state.current_buffer = window_state.current_window->buffer;
}

namespace {

// Shares the rows above message-line row `rows` among the windows in proportion to
// the text rows they had, each keeping at least one; windows at the bottom that
// cannot have a row and a mode line go first (one always stays).
void window_scale_rows(int rows) {
    Window* first = window_list();
    if (!first || rows < 2) return;
    for (;;) {
        int count = 0;
        Window* before_last = nullptr;
        for (Window* w = first; w->next; w = w->next) before_last = w;
        for (Window* w = first; w; w = w->next) ++count;
        if (2 * count <= rows || !before_last) break;
        Window* gone = before_last->next;
        before_last->next = nullptr;
        if (window_state.current_window == gone) window_state.current_window = before_last;
        window_free(gone);
    }
    int count = 0;
    long total = 0;
    for (Window* w = first; w; w = w->next) {
        ++count;
        total += w->text_rows;
    }
    int available = rows - count;  // text rows once every mode line has its row
    if (available < count) return;
    if (total < 1) total = 1;
    int given = 0;
    for (Window* w = window_list(); w; w = w->next) {
        w->text_rows = std::max(1, static_cast<int>(w->text_rows * static_cast<long>(available) / total));
        given += w->text_rows;
    }
    // Rounding leaves rows over (or, after the one-row minimum, short): the
    // difference goes to or comes from the largest windows.
    while (given != available) {
        Window* largest = window_list();
        for (Window* w = largest->next; w; w = w->next)
            if (w->text_rows > largest->text_rows) largest = w;
        if (given < available) {
            ++largest->text_rows;
            ++given;
        } else {
            if (largest->text_rows <= 1) break;
            --largest->text_rows;
            --given;
        }
    }
    int top = 0;
    for (Window* w = window_list(); w; w = w->next) {
        w->top_row = top;
        top += w->text_rows + 1;
    }
}

}  // namespace

void window_fit_layout() {
    TerminalDriver& t = terminal();
    display_grow_images();
    // A terminal that shrinks for a moment must not cost the user windows: they
    // are shrunk in proportion while each can keep a text row.
    window_scale_rows(t.rows);
    window_fit_rows(t.rows);
    int n = t.columns;
    t.margin = n / 10;
    t.scroll_size = std::max(n - 2 * (n / 10), 1);
    display_state.hjump = std::clamp(display_state.hjump, 1, std::max(n - 1, 1));
    for (Window* w = window_list(); w; w = w->next) w->flags |= WIN_MOVED | WIN_REDRAW | WIN_MODELINE;
    display_state.screen_garbled = true;
}

void window_fit_screen() {
    TerminalDriver& t = terminal();
    window_fit_layout();
    t.row_origin = std::clamp(t.row_origin, 0, std::max(t.max_rows - t.rows, 0));
    t.column_origin = std::clamp(t.column_origin, 0, std::max(t.max_columns - t.columns, 0));
    // Every screen takes the new size: the shown one now, the others are laid
    // out again when they are next shown.
    for (Screen* s = screen_state.screen_list; s; s = s->next) {
        s->rows = t.rows;
        s->columns = t.columns;
        s->row_origin = t.row_origin;
        s->column_origin = t.column_origin;
    }
}
