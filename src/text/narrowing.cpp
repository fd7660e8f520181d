#include "text/narrowing.h"

#include "text/buffer.h"
#include "text/line.h"

namespace {

Line* chain_end(Line* line) {
    while (line->next) line = line->next;
    return line;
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
        Line* top_last = chain_end(top);
        Line* first = header->next;
        top_last->next = first;
        first->prev = top_last;
        header->next = top;
        top->prev = header;
        buffer->narrow_top = nullptr;
    }
    if (Line* bottom = buffer->narrow_bottom) {
        Line* bottom_last = chain_end(bottom);
        Line* last = header->prev;
        last->next = bottom;
        bottom->prev = last;
        bottom_last->next = header;
        header->prev = bottom_last;
        buffer->narrow_bottom = nullptr;
    }
    buffer->cached_line = nullptr;
    buffer->flags &= ~BF_NARROWED;
}
