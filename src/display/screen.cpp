// Screens: named window layouts sharing the buffers; the first in the list is shown.
#include <algorithm>
#include <new>

#include "ground/status.h"
#include "display/display.h"
#include "display/display_services.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "text/memory.h"

namespace {

// Keeps the list of screens, whose first entry is the one shown, and moves position, size and
// current window between a screen's record and the live state. Making a screen puts it at the end
// of the list; switching saves the live values into the old screen, moves the new one to the front
// and loads its values into the terminal driver. Redrawing is built on switching, from the back of
// the list to the front. Each screen owns its windows and frees them with itself, so a shown
// screen must be switched away from before it is unlinked.
void free_screen(Screen* s) {
    for (Window* w = s->first_window; w;) {
        Window* next = w->next;
        window_free(w);
        w = next;
    }
    s->~Screen();
    memory_free(s);
}

}  // namespace

// Gives the new screen the terminal's present place and size and a single window. It returns null,
// with nothing added to the list, when the buffer is missing or memory runs out.
Screen* make_screen(std::string_view name, Buffer* buffer) {
    if (!buffer || !buffer->header_line) return nullptr;
    void* memory = memory_alloc(sizeof(Screen));
    if (!memory) return nullptr;
    TerminalDriver& t = terminal();
    Screen* s = new (memory) Screen{};
    s->name = std::string(name);
    s->row_origin = t.row_origin;
    s->column_origin = t.column_origin;
    s->rows = t.rows;
    s->columns = t.columns;
    void* wm = memory_alloc(sizeof(Window));
    if (!wm) {
        // The object was built in place in memory from memory_alloc, so its destructor has to be
        // called by hand before the memory goes back.
        s->~Screen();
        memory_free(s);
        return nullptr;
    }
    Window* w = new (wm) Window{};
    window_attach(w, buffer);
    w->top_line = buffer->header_line;
    // A buffer without a saved dot opens on its first line, the one after the header line.
    w->dot_line = buffer->dot_line ? buffer->dot_line : buffer->header_line->next;
    w->dot_offset = buffer->dot_line ? buffer->dot_offset : 0;
    w->top_row = 0;
    // With rows at 24, the text takes rows 0 to 22, the mode line row 23 and the message line row
    // 24.
    w->text_rows = std::max(s->rows - 1, 0);
    w->reframe_row = 0;
    w->first_column = 0;
    w->foreground = terminal_state.global_foreground;
    w->background = terminal_state.global_background;
    w->flags = WIN_REDRAW | WIN_MODELINE;
    s->first_window = s->active_window = w;
    // The first screen is shown at once without a switch, so the current window, view and buffer
    // are set here.
    if (!screen_state.screen_list) {
        screen_state.screen_list = s;
        window_state.current_window = w;
        text_state.current_view = w;
        text_state.current_buffer = buffer;
    } else {
        Screen* last = screen_state.screen_list;
        while (last->next) last = last->next;
        last->next = s;
    }
    return s;
}

Screen* find_screen(std::string_view name) {
    for (Screen* s = screen_state.screen_list; s; s = s->next)
        if (s->name == name) return s;
    return nullptr;
}

int switch_screen(Screen* screen, bool announce) {
    if (!screen) return FALSE;
    Screen* shown = current_screen();
    if (screen == shown) return TRUE;
    TerminalDriver& t = terminal();
    if (shown) {
        // The screen left behind shows no current window.
        if (Window* cw = window_state.current_window) {
            window_state.current_window = nullptr;
            update_mode_line(cw);
            window_state.current_window = cw;
            update_physical(true);
        }
        // While a screen is shown, the driver holds its live origin and size; they are stored now
        // so that a later switch can bring them back.
        shown->active_window = window_state.current_window;
        shown->row_origin = t.row_origin;
        shown->column_origin = t.column_origin;
        shown->rows = t.rows;
        shown->columns = t.columns;
    }
    Screen** link = &screen_state.screen_list;
    while (*link && *link != screen) link = &(*link)->next;
    if (*link) *link = screen->next;
    screen->next = screen_state.screen_list;
    screen_state.screen_list = screen;
    window_state.current_window = screen->active_window ? screen->active_window : screen->first_window;
    text_state.current_view = window_state.current_window;
    text_state.current_buffer = window_state.current_window ? window_state.current_window->buffer : nullptr;
    // Works on the front of the list, so it must follow the relinking above.
    check_screen_size();
    flag_all_windows();
    if (announce) write_message("[Switched to screen %s]", screen->name);
    return TRUE;
}

void check_screen_size() {
    Screen* s = current_screen();
    if (!s) return;
    TerminalDriver& t = terminal();
    // A screen made before a resize may ask for more than the terminal has.
    s->rows = std::min(s->rows, t.max_rows);
    s->columns = std::clamp(s->columns, 1, t.max_columns);
    bool resized = s->rows != t.rows || s->columns != t.columns;
    if (resized || s->row_origin != t.row_origin || s->column_origin != t.column_origin) {
        t.rows = s->rows;
        t.columns = s->columns;
        t.row_origin = s->row_origin;
        t.column_origin = s->column_origin;
        display_state.screen_garbled = true;
    }
    // Its windows share the rows again when they do not end on the message line.
    Window* last = window_list();
    while (last && last->next) last = last->next;
    // With 24 rows, the last window's top row and text rows must add up to 23, the row just above
    // the message line.
    if (resized || (last && last->top_row + last->text_rows != t.rows - 1)) window_fit_layout();
}

void unlink_screen(Screen* screen) {
    for (Screen** link = &screen_state.screen_list; *link; link = &(*link)->next) {
        if (*link == screen) {
            *link = screen->next;
            break;
        }
    }
    free_screen(screen);
}

void redraw_all_screens(Screen* screen) {
    if (!screen || display_services.repaint_suppressed()) return;
    if (screen == current_screen()) {
        terminal().clear_desktop();
        // switch_screen returns early for the screen already shown, so a lone screen is marked for
        // a full repaint here.
        if (!screen->next) display_state.screen_garbled = true;
    }
    // Each switch moves a screen to the front, and going from back to front restores the order: A
    // B C becomes C A B, then B C A, then A B C again.
    if (screen->next) redraw_all_screens(screen->next);
    switch_screen(screen, false);
    update_display(true);
}

void free_all_screens() {
    Screen* s = screen_state.screen_list;
    while (s) {
        Screen* next = s->next;
        free_screen(s);
        s = next;
    }
    screen_state.screen_list = nullptr;
    // The windows these pointers referred to are gone, so they are cleared along with the list.
    window_state.current_window = nullptr;
    text_state.current_view = nullptr;
    window_state.saved_window = nullptr;
}
