// narrow-to-region and widen-from-region.
#include "commands/region.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/narrowing.h"
#include "text/view.h"

int cmd_narrow_to_region(int, int) {
    Window* w = window_state.current_window;
    Buffer* b = w->buffer;
    if (b->flags & BF_NARROWED) {
        write_message("%%This buffer is already narrowed");
        return FALSE;
    }
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    Line* header = b->header_line;
    Line* first = region.line;
    if (w->dot_line != first) w->flags |= WIN_MOVED;
    w->dot_line = first;
    w->dot_offset = 0;
    // The region measured from the start of its first line.
    int64_t t = region.size + region.offset;
    if (first->used >= t) {
        write_message("%%Must narrow at least 1 full line");
        return FALSE;
    }
    // The line on which the region ends: only whole lines are kept, so it is hidden.
    Line* end = first;
    while (end != header && t > end->used) {
        t -= int64_t{end->used} + 1;
        end = end->next;
    }
    narrow_lines(b, first, end);
    views_start_at(b, first, first);
    // The saved positions are stale while windows show the buffer; keep them out of
    // the hidden lines all the same.
    b->dot_line = first;
    b->dot_offset = 0;
    for (int i = 0; i < NUM_MARKS; ++i) {
        if (b->mark_line[i]) {
            b->mark_line[i] = first;
            b->mark_offset[i] = 0;
        }
    }
    write_message("[Buffer is narrowed]");
    return TRUE;
}

int cmd_widen_from_region(int, int) {
    Window* w = window_state.current_window;
    Buffer* b = w->buffer;
    if (!(b->flags & BF_NARROWED)) {
        write_message("%%This buffer is not narrowed");
        return FALSE;
    }
    // The end of the narrowed text is the start of the first line hidden below it:
    // positions there stay in front of the lines that come back.
    if (Line* bottom = b->narrow_bottom) {
        Line* header = b->header_line;
        auto move_off_header = [&](Line*& line, int32_t& offset) {
            if (line != header) return;
            line = bottom;
            offset = 0;
        };
        for_each_view(b, [&](View* v) {
            if (v->dot_line == header) v->flags |= WIN_MOVED;
            move_off_header(v->dot_line, v->dot_offset);
            for (int i = 0; i < NUM_MARKS; ++i)
                if (v->mark_line[i]) move_off_header(v->mark_line[i], v->mark_offset[i]);
        });
        move_off_header(b->dot_line, b->dot_offset);
        for (int i = 0; i < NUM_MARKS; ++i)
            if (b->mark_line[i]) move_off_header(b->mark_line[i], b->mark_offset[i]);
    }
    widen_lines(b);
    for_each_view(b, [](View* v) { v->flags |= WIN_REDRAW | WIN_MODELINE; });
    write_message("[Buffer is widened]");
    return TRUE;
}
