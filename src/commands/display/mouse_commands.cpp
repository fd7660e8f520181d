// The mouse commands: the left button places the cursor, drags text and mode lines
// and moves and resizes the screen; the right button marks, copies, yanks and kills
// regions and makes and deletes screens; the wheel scrolls the window under it.
#include <algorithm>
#include <string>
#include <string_view>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "commands/region.h"
#include "services/core/command_core.h"
#include "commands/core/exit_commands.h"
#include "ground/status.h"
#include "ground/byte_cells.h"
#include "display/column_checkpoints.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/mouse.h"
#include "commands/display/mouse_commands.h"
#include "display/screen.h"
#include "commands/display/screen_commands.h"
#include "display/window.h"
#include "text/line.h"

namespace {

MouseState& ms() { return mouse_state; }

bool inside(int row, int column, int row_origin, int column_origin, int rows, int columns,
            bool last_column_in) {
    return row >= row_origin && row <= row_origin + rows && column >= column_origin &&
           (last_column_in ? column <= column_origin + columns : column < column_origin + columns);
}

// A press outside the shown screen switches to the screen under it.
void screen_at_mouse() {
    const TerminalDriver& t = terminal();
    int row = ms().ypos, column = ms().xpos;
    if (inside(row, column, t.row_origin, t.column_origin, t.rows, t.columns, false)) return;
    for (Screen* s = current_screen() ? current_screen()->next : nullptr; s; s = s->next) {
        if (!inside(row, column, s->row_origin, s->column_origin, s->rows, s->columns, true)) continue;
        switch_screen(s, false);
        ms().last_row = ms().last_column = -1;
        return;
    }
}

void make_relative() {
    ms().xpos -= terminal().column_origin;
    ms().ypos -= terminal().row_origin;
}

// A report outside the layout (a larger terminal, one sent during a resize) names
// no cell of the editor's.
bool on_screen(int row, int column) {
    const TerminalDriver& t = terminal();
    return row >= 0 && row <= t.rows && column >= 0 && column < t.columns;
}

Window* window_at_row(int row) {
    if (row < 0) return nullptr;
    for (Window* w = window_list(); w; w = w->next)
        if (row >= w->top_row && row <= w->top_row + w->text_rows) return w;
    return nullptr;
}

// The line on row, the header line on the first row after the text, else none.
Line* line_at_row(Window* w, int row) {
    int step = row - w->top_row;
    if (step < 0 || step >= window_rows(w)) return nullptr;
    const Line* header = w->buffer->header_line;
    Line* lp = w->top_line;
    for (; step > 0; --step) {
        if (lp == header) return nullptr;
        lp = lp->next;
    }
    return lp;
}

// The start of the character drawn at line column `column`, or the line's end.
int offset_at_line_column(const Line* line, long long column) {
    const DrawRules rules = draw_rules();
    std::string_view text = line->view();
    // Every character before the checkpoint ends at or before the column.
    LinePoint from = line_point_before_column(line, column);
    long long col = from.column;
    for (size_t i = static_cast<size_t>(from.offset); i < text.size();) {
        TextChar ch = text_char_at(text, i, rules.utf8);
        col = char_column_after(col, ch, rules);
        if (col > column) return static_cast<int>(i);
        i += static_cast<size_t>(ch.length);
    }
    return line->used;
}

int offset_at_column(const Window* w, Line* line, int column) {
    return offset_at_line_column(line, static_cast<long long>(column) + w->first_column);
}

bool on_mode_line(const Window* w, int row) {
    return w && display_state.modeflag && row == w->top_row + w->text_rows;
}

// On the dot line of the current window the row shows the line from extended_base on.
void extend_xpos(Window* w) {
    if (w == window_state.current_window && line_at_row(w, ms().ypos) == w->dot_line)
        ms().xpos += display_state.extended_base;
}

void place_dot(Window* w, const Window* pressed_before) {
    extend_xpos(w);
    window_state.current_window = w;
    text_state.current_view = w;
    text_state.current_buffer = w->buffer;
    if (w != pressed_before) flag_mode_lines();
    if (Line* lp = line_at_row(w, ms().ypos)) {
        w->dot_line = lp;
        w->dot_offset = lp == w->buffer->header_line ? 0 : offset_at_column(w, lp, ms().xpos);
    }
}

void count_click(bool same_button) {
    if (!same_button || ms().ypos != ms().last_row || ms().xpos != ms().last_column) ms().click_count = 0;
    ++ms().click_count;
}

void record_position() {
    ms().last_row = ms().ypos;
    ms().last_column = ms().xpos;
}

Window* window_of_last_press() { return window_at_row(ms().last_row); }

void scroll_sideways(Window* w, int dx, int flags) {
    w->first_column = std::max(w->first_column + dx, 0);
    w->flags |= flags;
}

// Both sizes follow the mouse; a smaller screen uncovers the ones behind it.
int resize_to(int row, int column) {
    const TerminalDriver& t = terminal();
    // Either size out of range changes neither: the failing command says why.
    if (row + 1 < 3 || row + 1 > t.max_rows + 1) return cmd_change_screen_size(TRUE, row + 1);
    if (column + 1 < 10 || column + 1 > t.max_columns) return cmd_change_screen_width(TRUE, column + 1);
    bool shrinking = column < t.columns || row < t.rows;
    int status = cmd_change_screen_width(TRUE, column + 1);
    if (status == TRUE) status = cmd_change_screen_size(TRUE, row + 1);
    if (shrinking) redraw_all_screens(current_screen());
    return status == TRUE ? TRUE : FALSE;
}

int move_screen_by(int rows, int columns) {
    const TerminalDriver& t = terminal();
    int status = cmd_change_screen_row(TRUE, t.row_origin + rows);
    if (status == TRUE) status = cmd_change_screen_column(TRUE, t.column_origin + columns);
    redraw_all_screens(current_screen());
    return status;
}

int drag_mode_line(Window* ow, Window* w, int dy, int dx) {
    if (dx != 0 && (terminal_state.diagflag || dy == 0)) {
        scroll_sideways(ow, dx, WIN_REDRAW | WIN_MODELINE);
        if (dy == 0) return TRUE;
    }
    if (!ow->next) return FALSE;
    if (dy > 0) {
        if (w != ow) return FALSE;
        select_window(ow);
        return cmd_shrink_window(TRUE, dy);
    }
    if (dy < 0) {
        if (w != ow->next) return FALSE;
        select_window(ow);
        return cmd_grow_window(TRUE, -dy);
    }
    return TRUE;
}

// Makes a screen named SCREEN and the first free number.
int new_mouse_screen() {
    std::string name;
    do name = "SCREEN" + std::to_string(ms().screen_counter++);
    while (find_screen(name));
    return switch_screen(make_screen_here(name), true);
}

// Deletes the shown screen, showing the next one.
int delete_shown_screen() {
    Screen* gone = current_screen();
    if (!gone->next) return cmd_exit_ozmin(FALSE, 1);
    switch_screen(gone->next, false);
    unlink_screen(gone);
    redraw_all_screens(current_screen());
    return TRUE;
}

// The wheel scrolls the window under the pointer as the terminal's own wheel
// would: three lines a notch (n with an argument) towards the start of the text
// (direction -1) or its end (1), stopping when the first or the last line is at
// the top. The window is not made current; its dot stays unless it would leave the
// window, and then goes to the nearest row shown, in the column it had.
int wheel_scroll(int f, int n, int direction) {
    make_relative();
    if (!on_screen(ms().ypos, ms().xpos)) return FALSE;
    Window* w = window_at_row(ms().ypos);
    if (!w) return FALSE;
    long long lines = static_cast<long long>(f ? n : 3) * direction;
    const Line* header = w->buffer->header_line;
    Line* top = w->top_line;
    for (long long k = 0; k < -lines && top->prev != header; ++k) top = top->prev;
    for (long long k = 0; k < lines && top != header && top->next != header; ++k) top = top->next;
    if (top == w->top_line) return TRUE;
    w->top_line = top;
    w->flags |= WIN_REDRAW;
    Line* last = top;
    Line* p = top;
    for (int row = 0; row < window_rows(w); ++row) {
        if (p == w->dot_line) return TRUE;
        last = p;
        if (p == header) break;
        p = p->next;
    }
    Line* to = lines > 0 ? top : last;
    int column = display_column(w->dot_line, w->dot_offset);
    w->dot_line = to;
    w->dot_offset = to == header ? 0 : offset_at_line_column(to, column);
    w->flags |= WIN_MOVED;
    return TRUE;
}

}  // namespace

int cmd_mouse_wheel_up(int f, int n) { return wheel_scroll(f, n, -1); }

int cmd_mouse_wheel_down(int f, int n) { return wheel_scroll(f, n, 1); }

int cmd_mouse_move_down(int, int) {
    screen_at_mouse();
    make_relative();
    if (!on_screen(ms().ypos, ms().xpos)) return FALSE;
    count_click(ms().buttons == 1);
    Window* before = window_of_last_press();
    record_position();
    ms().buttons = 1;
    Window* w = window_at_row(ms().ypos);
    if (!w) return FALSE;
    place_dot(w, before);
    return TRUE;
}

int cmd_mouse_move_up(int, int) {
    make_relative();
    int r = ms().ypos, c = ms().xpos;
    int pr = ms().last_row, pc = ms().last_column;
    if (r == pr && c == pc) return FALSE;
    const TerminalDriver& t = terminal();
    if (pr == t.rows && pc == t.columns - 1) return resize_to(r, c);
    if (pr == 0 && pc == 0) return move_screen_by(r, c);
    if (!on_screen(r, c)) return FALSE;
    Window* ow = window_at_row(pr);
    Window* w = window_at_row(r);
    if (!ow || !w) return FALSE;
    record_position();
    int dy = pr - r, dx = pc - c;
    if (on_mode_line(ow, pr)) return drag_mode_line(ow, w, dy, dx);
    if (on_mode_line(w, r) || w != ow) return FALSE;
    if (dx != 0 && (terminal_state.diagflag || dy == 0)) scroll_sideways(w, dx, WIN_MODELINE);
    return cmd_move_window_down(TRUE, dy);
}

int cmd_mouse_region_down(int, int) {
    screen_at_mouse();
    make_relative();
    if (!on_screen(ms().ypos, ms().xpos)) return FALSE;
    count_click(ms().buttons == 2 || ms().buttons == 3);
    Window* before = window_of_last_press();
    record_position();
    ms().buttons = 2;
    if (ms().ypos == 0 && ms().xpos == 0) return new_mouse_screen();
    Window* w = window_at_row(ms().ypos);
    if (!w) return FALSE;
    place_dot(w, before);
    if (ms().click_count != 1) {
        core_state.last_flag &= ~CF_KILL;
        return cmd_kill_region(FALSE, 1);
    }
    int h = display_state.hilight;
    if (h >= 0 && h <= 14) {
        w->mark_line[h + 1] = nullptr;
        w->mark_offset[h + 1] = 0;
        w->mark_line[h] = w->dot_line;
        w->mark_offset[h] = w->dot_offset;
    }
    return cmd_set_mark(FALSE, 1);
}

int cmd_mouse_move(int, int) {
    int h = display_state.hilight;
    if (ms().buttons != 2 || h < 0 || h > 14) return TRUE;
    make_relative();
    if (!on_screen(ms().ypos, ms().xpos)) return FALSE;
    Window* pressed = window_of_last_press();
    if (on_mode_line(pressed, ms().last_row) || ms().last_row == terminal().rows) return FALSE;
    Window* w = window_at_row(ms().ypos);
    if (!w || w != pressed) return FALSE;
    extend_xpos(w);
    if (Line* lp = line_at_row(w, ms().ypos)) {
        w->mark_line[h + 1] = lp;
        w->mark_offset[h + 1] = lp == w->buffer->header_line ? 0 : offset_at_column(w, lp, ms().xpos);
    }
    return TRUE;
}

int cmd_mouse_region_up(int, int) {
    make_relative();
    count_click(ms().buttons == 2 || ms().buttons == 3);
    Window* pressed = window_of_last_press();
    if (ms().last_row == 0 && ms().last_column == 0) {
        ms().buttons = 3;
        record_position();
        return move_screen_by(ms().ypos, ms().xpos);
    }
    bool on_mode = on_mode_line(pressed, ms().last_row);
    bool on_message = ms().last_row == terminal().rows;
    if (!on_screen(ms().ypos, ms().xpos)) {
        ms().buttons = 0;
        return FALSE;
    }
    record_position();
    ms().buttons = 3;
    if (on_mode) return cmd_delete_window(TRUE, 1);
    if (on_message) {
        if (ms().ypos != terminal().rows) return TRUE;
        return delete_shown_screen();
    }
    Window* w = window_at_row(ms().ypos);
    if (!w) return FALSE;
    if (ms().click_count < 3) {
        place_dot(w, pressed);
    } else {
        extend_xpos(w);
        select_window(w);
    }
    if (w != pressed) {
        flag_mode_lines();
        return TRUE;
    }
    if (ms().click_count == 1) return cmd_copy_region(FALSE, 1);
    if (ms().click_count == 2) return cmd_yank(FALSE, 1);
    ms().click_count = 0;
    return TRUE;
}

int cmd_mouse_resize_screen(int, int) {
    screen_at_mouse();
    make_relative();
    return resize_to(ms().ypos, ms().xpos);
}
