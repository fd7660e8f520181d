// The kill-ring commands: yanking, stepping round the ring, clearing it, and
// insert-space.
#include <algorithm>
#include <string>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_internal.h"

int cmd_yank(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    KillRing& ring = text_state.kill_ring;
    if (kill_empty()) {
        ring.yank_length = 0;
        return TRUE;
    }
    Window* cw = window_state.current_window;
    Line* before = cw->dot_line->prev;
    int32_t offset = cw->dot_offset;
    // Straight from the chunks, never copied: a huge kill would need as much memory
    // again. Inserting allocates only lines, which never touches the kill ring.
    const KillBuffer& kb = current_kill();
    for (int i = 0; i < n; ++i) {
        if (i % INTERRUPT_STEPS == INTERRUPT_STEPS - 1 && keyboard_interrupted())
            return cmd_abort_command(FALSE, 1);
        ring.yank_length = 0;
        int s = TRUE;
        for_each_kill_piece(kb, [&](std::string_view rest) {
            while (s == TRUE && !rest.empty()) {
                size_t cr = rest.find(LINE_BREAK);
                size_t run = cr == std::string_view::npos ? rest.size() : cr;
                s = run > 0 ? line_insert_bytes(rest.substr(0, run)) : insert_newline();
                size_t used = run > 0 ? run : 1;
                if (s == TRUE) ring.yank_length += static_cast<long>(used);
                rest.remove_prefix(used);
            }
        });
        if (s != TRUE) return s;
    }
    if (text_state.yankflag) {
        cw->dot_line = before->next;
        cw->dot_offset = std::min<int32_t>(offset, cw->dot_line->used);
        cw->flags |= WIN_MOVED;
    }
    core_state.this_flag |= CF_YANK;
    return TRUE;
}

int cmd_cycle_ring(int f, int n) {
    if (!f) return TRUE;
    KillRing& ring = text_state.kill_ring;
    int filled = 0;
    for (const KillBuffer& kb : ring.buffers) filled += kb.head ? 1 : 0;
    if (filled == 0 || n == 0) return TRUE;
    // A negative count steps the other way. After the first step the walk goes round
    // the non-empty buffers, so the rest of the count only matters modulo their number.
    int direction = n < 0 ? 1 : KILL_BUFFERS - 1;
    long steps = n < 0 ? -static_cast<long>(n) : n;
    steps = 1 + (steps - 1) % filled;
    for (long i = 0; i < steps; ++i) {
        int start = ring.kill_index;
        do {
            ring.kill_index = (ring.kill_index + direction) % KILL_BUFFERS;
        } while (ring.kill_index != start && kill_empty());
    }
    return TRUE;
}

int cmd_yank_pop(int f, int n) {
    bool after_yank = core_state.last_flag & CF_YANK;
    if (after_yank && !f) cmd_cycle_ring(TRUE, 1);
    else cmd_cycle_ring(f, n);
    if (after_yank) {
        long length = text_state.kill_ring.yank_length;
        int s = delete_chars(text_state.yankflag ? length : -length, false);
        if (s != TRUE) return s;
    }
    return cmd_yank(FALSE, 1);
}

int cmd_delete_kill_ring(int, int) {
    for (int i = 0; i < KILL_BUFFERS; ++i) kill_next();
    write_message("[Kill ring cleared]");
    return TRUE;
}

int cmd_insert_space(int f, int n) {
    int s = insert_chars(n, ' ');
    if (s != TRUE) return s;
    return cmd_backward_character(f, n);
}
