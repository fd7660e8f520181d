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

// set-mark and remove-mark: mark i at the dot, or not set.
int place_mark(int f, int n, bool set) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_state.current_window;
    w->mark_line[i] = set ? w->dot_line : nullptr;
    w->mark_offset[i] = set ? w->dot_offset : 0;
    write_message(set ? "[Mark %d set]" : "[Mark %d removed]", i);
    return TRUE;
}

// The current window when mark i is set in it; otherwise says so and gives nullptr.
Window* window_with_mark(int i) {
    Window* w = window_state.current_window;
    if (w->mark_line[i]) return w;
    write_message("No mark %d in this window", i);
    return nullptr;
}

// goto-mark and exchange-point-and-mark: the dot to mark i, the mark to the old dot
// when exchanging.
int dot_to_mark(int f, int n, bool exchange) {
    int i = mark_index(f, n);
    if (i < 0) return FALSE;
    Window* w = window_with_mark(i);
    if (!w) return FALSE;
    Line* line = w->dot_line;
    int32_t offset = w->dot_offset;
    w->dot_line = w->mark_line[i];
    w->dot_offset = w->mark_offset[i];
    if (exchange) {
        w->mark_line[i] = line;
        w->mark_offset[i] = offset;
    }
    w->flags |= WIN_MOVED;
    return TRUE;
}

}  // namespace

int cmd_set_mark(int f, int n) { return place_mark(f, n, true); }

int cmd_remove_mark(int f, int n) { return place_mark(f, n, false); }

int cmd_exchange_point_and_mark(int f, int n) { return dot_to_mark(f, n, true); }

int cmd_goto_mark(int f, int n) { return dot_to_mark(f, n, false); }
