// Undo records: made by the text primitives and the dispatcher's boundaries, undone a
// command at a time.
#include "text/undo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/status.h"
#include "display/message.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/view.h"

namespace {

// Where the text of an INSC record ends once it is inserted.
void set_insert_end(UndoRecord* r, int32_t line, int32_t offset, int32_t count) {
    if (r->data[0] == LINE_BREAK) {
        r->end_line = line + count;
        r->end_offset = 0;
    } else {
        r->end_line = line;
        r->end_offset = offset + count;
    }
}

// The dot of the view to the start of line `target` (>= 1; past the last line: the
// end of the buffer), as goto-line with an argument moves it. Walked from the dot or
// from the top, whichever is nearer: undoing a long command goes back through the
// buffer a record at a time, never from the top for each record.
void goto_line_start(View* view, int32_t target) {
    Buffer* b = view->buffer;
    Line* header = b->header_line;
    Line* line = view->dot_line;
    int32_t n = line_number(b, line);
    if (target <= n - target) {
        line = header->next;
        n = 1;
    }
    while (n < target && line != header) {
        line = line->next;
        ++n;
    }
    while (n > target && line->prev != header) {
        line = line->prev;
        --n;
    }
    if (view->dot_line != line) view->flags |= WIN_MOVED;
    view->dot_line = line;
    view->dot_offset = 0;
}

// Lines hidden above a narrowed region. Records count lines from the true top of the
// buffer, so they keep their meaning when the buffer is narrowed or widened.
int32_t hidden_above(const Buffer* b) {
    int32_t count = 0;
    for (const Line* l = b->narrow_top; l; l = l->next) ++count;
    return count;
}

}  // namespace

void record_undo(int kind, int32_t count, const char* data) {
    if (!text_state.undoflag || text_state.undo_suspended) return;
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    if (!b || !cw || !cw->dot_line) return;
    UndoRecord* top = b->undo_list;
    if (top && top->kind == UNDO_CMND && kind == UNDO_CMND) return;
    int32_t line = line_number(b, cw->dot_line) + hidden_above(b);
    int32_t offset = cw->dot_offset;
    // Characters typed at the end of the buffer make a new line, which brings its
    // own line break: undo must delete that too, or an empty line stays behind.
    int32_t gained_break =
        kind == UNDO_INSC && cw->dot_line == b->header_line && count > 0 && (!data || *data != LINE_BREAK);
    if (top && top->kind == UNDO_INSC && kind == UNDO_INSC && count > 0 &&
        top->end_line == line && top->end_offset == offset && top->count <= INT32_MAX - count) {
        // A line break after characters, or characters after a line break: the
        // record still covers one stretch of text from its start.
        top->count += count;
        top->new_lines += gained_break;
        if (data && *data == LINE_BREAK) {
            top->end_line = line + count;
            top->end_offset = 0;
        } else {
            top->end_line = line;
            top->end_offset = offset + count;
        }
        return;
    }
    size_t size = sizeof(UndoRecord);
    if (kind == UNDO_DSTR && count > 0) size = offsetof(UndoRecord, data) + static_cast<size_t>(count) + 1;
    auto* r = static_cast<UndoRecord*>(std::malloc(size));
    if (!r) return;
    r->kind = kind;
    r->line = line;
    r->offset = offset;
    r->count = count;
    r->data[0] = 0;
    if (kind == UNDO_DSTR) {
        if (count > 0 && data) std::memcpy(r->data, data, static_cast<size_t>(count));
        r->data[count > 0 ? count : 0] = 0;
    } else if (data && (kind == UNDO_DELC || kind == UNDO_INSC || kind == UNDO_REPC)) {
        r->data[0] = *data;
    }
    r->end_line = line;
    r->end_offset = offset;
    r->new_lines = gained_break;
    if (kind == UNDO_INSC) set_insert_end(r, line, offset, count);
    r->next = b->undo_list;
    b->undo_list = r;
    ++b->undo_count;
}

int undo_one() {
    if (!text_state.undoflag) return FALSE;
    View* cw = text_state.current_view;
    Buffer* b = cw->buffer;
    UndoRecord* r = b->undo_list;
    if (!r) return TRUE;
    // Unlinked first: a reversal that allocates may shed this buffer's oldest records.
    b->undo_list = r->next;
    --b->undo_count;
    int32_t target = r->line - hidden_above(b);
    // The end of a narrowed text is the start of the first hidden line below: moving
    // there, or putting a line break back there, is the same in both.
    bool moves_only = r->kind == UNDO_CMND || r->kind == UNDO_CPOS ||
                      (r->kind == UNDO_DELC && r->data[0] == LINE_BREAK && r->offset == 0);
    int32_t end = b->narrow_bottom ? line_number(b, b->header_line) : INT32_MAX;
    if (target < 1 || target > end || (target == end && b->narrow_bottom && !moves_only)) {
        // The change lies in text hidden by narrowing: undoing it here would edit
        // the wrong lines.
        write_message("%%Undo needs the text hidden by narrowing");
        r->next = b->undo_list;
        b->undo_list = r;
        ++b->undo_count;
        return FALSE;
    }
    bool was_suspended = text_state.undo_suspended;
    text_state.undo_suspended = true;
    goto_line_start(cw, target);
    cw->dot_offset = std::clamp<int32_t>(r->offset, 0, cw->dot_line->used);
    int status = TRUE;
    switch (r->kind) {
    case UNDO_INSC:
    case UNDO_ISTR:
        status = delete_chars(long{r->count} + r->new_lines, false);
        break;
    case UNDO_DSTR:
        status = line_insert_bytes(std::string_view(r->data, static_cast<size_t>(std::max(r->count, 0))));
        break;
    case UNDO_REPC:
        status = delete_chars(1, false);
        if (status == TRUE) status = insert_chars(r->count, static_cast<unsigned char>(r->data[0]));
        break;
    case UNDO_DELC:
        if (r->data[0] != LINE_BREAK) {
            status = insert_chars(r->count, static_cast<unsigned char>(r->data[0]));
        } else {
            for (int32_t i = 0; i < r->count && status == TRUE; ++i) status = insert_newline();
        }
        break;
    default:
        break;
    }
    text_state.undo_suspended = was_suspended;
    std::free(r);
    return status;
}

void discard_undo(Buffer* buffer) {
    UndoRecord* r = buffer->undo_list;
    while (r) {
        UndoRecord* next = r->next;
        std::free(r);
        r = next;
    }
    buffer->undo_list = nullptr;
    buffer->undo_count = 0;
}

void discard_all_undo() {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
}

bool shed_oldest_undo(Buffer* buffer) {
    UndoRecord* r = buffer->undo_list;
    if (!r) return false;
    UndoRecord** link = &buffer->undo_list;
    while (r->next) {
        link = &r->next;
        r = r->next;
    }
    *link = nullptr;
    std::free(r);
    --buffer->undo_count;
    return true;
}
