#include <utility>

#include "commands/movement.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"

namespace {

// The mark an argument selects (n remainder 16, 0 without one); -1 after refusing a
// negative number, which names no mark.
int mark_index(int f, int n) {
    if (!f) return 0;
    if (n < 0) {
        write_message("%%No mark %d in this window", n);
        return -1;
    }
    return n % NUM_MARKS;
}

}  // namespace

int cmd_set_mark(int f, int n) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_state.current_window;
    w->mark_line[i] = w->dot_line;
    w->mark_offset[i] = w->dot_offset;
    write_message("[Mark %d set]", i);
    return TRUE;
}

int cmd_remove_mark(int f, int n) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_state.current_window;
    w->mark_line[i] = nullptr;
    w->mark_offset[i] = 0;
    write_message("[Mark %d removed]", i);
    return TRUE;
}

// The current window when mark i is set in it; otherwise says so and gives nullptr.
static Window* window_with_mark(int i) {
    Window* w = window_state.current_window;
    if (w->mark_line[i]) return w;
    write_message("No mark %d in this window", i);
    return nullptr;
}

int cmd_exchange_point_and_mark(int f, int n) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_with_mark(i);
    if (!w) return FALSE;
    std::swap(w->dot_line, w->mark_line[i]);
    std::swap(w->dot_offset, w->mark_offset[i]);
    w->flags |= WIN_MOVED;
    return TRUE;
}

int cmd_goto_mark(int f, int n) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_with_mark(i);
    if (!w) return FALSE;
    w->dot_line = w->mark_line[i];
    w->dot_offset = w->mark_offset[i];
    w->flags |= WIN_MOVED;
    return TRUE;
}
