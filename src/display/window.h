// Windows: a buffer shown on a band of terminal rows with its own dot and marks.
#pragma once
#include <array>
#include <cstdint>

#include "ground/status.h"
#include "display/screen.h"
#include "text/buffer.h"
#include "text/view.h"

// A window is a view (buffer, dot, marks, top line, update flags and first column,
// kept valid by the text model) placed on the terminal rows.
struct Window : View {
    Window* next = nullptr;          // next window down; nullptr for the bottom one
    int top_row = 0;                 // terminal row of the first text row
    int text_rows = 0;               // mode line is on top_row + text_rows
    int reframe_row = 0;             // 0 centre, >0 from the top, <0 from the bottom
    int foreground = 15;
    int background = 0;
};

// The current window of the shown screen and the one save-window saved.
struct WindowState {
    Window* current_window = nullptr;
    Window* saved_window = nullptr;   // save-window
};
extern WindowState& window_state;  // in the editor record (top/editor_record.h)

// The windows of the shown screen, top to bottom: the screen owns its list, and this
// is the one way to it (nullptr before the first screen is made).
inline Window* window_list() {
    Screen* s = current_screen();
    return s ? s->first_window : nullptr;
}

void flag_mode_lines();
void flag_all_windows();
int show_buffer(Buffer* buffer);
// Splits the current window in two, as split-current-window does (f and n as its).
int split_current_window(int f, int n);
// The window above w on its screen, or none.
Window* window_above(Window* w);
// Makes w the first window of the current screen.
void set_first_window(Window* w);
// n lines forward from lp, stopping at the buffer's header line.
Line* lines_forward(Line* lp, const Line* header, long n);
int current_window_line();
int current_window_number();
int window_count();
// Attach/release a window's buffer (view_count; the last window saves dot and marks).
void window_attach(Window* window, Buffer* buffer);
void window_release_buffer(Window* window);
// Calls fn on every window of every screen.
template <typename F> void for_each_window(F fn);
// Selects a window: current_window, current_buffer, flag_mode_lines.
void select_window(Window* window);
// Re-lays out the current screen to the terminal's present size (resize): the
// windows share the rows in proportion, lower ones dropped only when rows run out.
void window_fit_screen();
// The same for the current screen alone, to the terminal record's size (a screen
// shown again after a resize or with a size of its own).
void window_fit_layout();
// Lays the windows of the current screen out over message-line row `rows`: windows
// that cannot keep a text row are removed (the first one always stays) and the
// bottom one reaches the message line.
void window_fit_rows(int rows);
// R: the window's rows of text (its mode-line row too while $modeflag is FALSE).
int window_rows(const Window* window);
// Row of the dot within the window (0 = top_row), or -1 when it is not shown.
int window_dot_row(const Window* window);
// Unlinks nothing: releases the buffer and frees the record.
void window_free(Window* window);

int cmd_redraw_display(int f, int n);
int cmd_clear_and_redraw(int f, int n);
int cmd_next_window(int f, int n);
int cmd_previous_window(int f, int n);
int cmd_move_window_down(int f, int n);
int cmd_move_window_up(int f, int n);
int cmd_delete_other_windows(int f, int n);
int cmd_delete_window(int f, int n);
int cmd_split_current_window(int f, int n);
int cmd_grow_window(int f, int n);
int cmd_shrink_window(int f, int n);
int cmd_resize_window(int f, int n);
int cmd_scroll_next_up(int f, int n);
int cmd_scroll_next_down(int f, int n);
int cmd_save_window(int f, int n);
int cmd_restore_window(int f, int n);
int cmd_change_screen_size(int f, int n);
int cmd_change_screen_width(int f, int n);
int cmd_change_screen_column(int f, int n);
int cmd_change_screen_row(int f, int n);

template <typename F> void for_each_window(F fn) {
    for (Screen* s = screen_state.screen_list; s; s = s->next)
        for (Window* w = s->first_window; w; w = w->next) fn(w);
}
