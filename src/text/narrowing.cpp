/*
 * Hides lines by cutting the ends off a buffer's circular line list, in which the header line sits
 * between the last line and the first, and keeps each cut piece as a null-ended chain that
 * widening splices back.
 */
#include "text/narrowing.h"

#include "text/buffer.h"
#include "text/line.h"

namespace {

Line* chain_end(Line* line) {
    while (line->next) line = line->next;
    return line;
}

// Links the chain first..last (which ends with a null link) between after and before.
void splice(Line* after, Line* first, Line* last, Line* before) {
    after->next = first;
    first->prev = after;
    last->next = before;
    before->prev = last;
}

}  // namespace

void narrow_lines(Buffer* buffer, Line* first, Line* end) {
    Line* header = buffer->header_line;
    if (first != header->next && first != header) {
        buffer->narrow_top = header->next;
        first->prev->next = nullptr;
        header->next = first;
        first->prev = header;
    }
    if (end != header && end != first) {
        Line* last_kept = end->prev;
        Line* last = header->prev;
        buffer->narrow_bottom = end;
        last_kept->next = header;
        header->prev = last_kept;
        last->next = nullptr;
    }
    buffer->cached_line = nullptr;
    buffer->flags |= BF_NARROWED;
}

void widen_lines(Buffer* buffer) {
    Line* header = buffer->header_line;
    if (Line* top = buffer->narrow_top) {
        splice(header, top, chain_end(top), header->next);
        buffer->narrow_top = nullptr;
    }
    if (Line* bottom = buffer->narrow_bottom) {
        splice(header->prev, bottom, chain_end(bottom), header);
        buffer->narrow_bottom = nullptr;
    }
    buffer->cached_line = nullptr;
    buffer->flags &= ~BF_NARROWED;
}
