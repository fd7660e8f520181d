// Undo records: made by the text primitives and the dispatcher's boundaries, undone a
// command at a time and done again by redo until the next change. Each text state
// has a number, so undo and redo know when they reach the saved text.
#include "text/undo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ground/status.h"
#include "ground/message.h"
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


bool changes_text(int kind) { return kind != UNDO_CMND && kind != UNDO_CPOS; }

uint64_t new_state() { return ++text_state.undo_states; }

void push_newest(Buffer* b, UndoRecord* r) {
    r->next = b->undo_list;
    r->prev = nullptr;
    if (b->undo_list) b->undo_list->prev = r;
    else b->undo_oldest = r;
    b->undo_list = r;
    ++b->undo_count;
}

std::size_t record_bytes(const UndoRecord* r) {
    if (r->kind == UNDO_DSTR && r->count > 0) return offsetof(UndoRecord, data) + static_cast<size_t>(r->count) + 1;
    return sizeof(UndoRecord);
}

// The buffer becomes changed, as line_changed makes it; the text it leaves is the
// saved one. Done before a record goes on the list, so that is not counted in.
void mark_changed(Buffer* b) {
    if (b->flags & BF_CHANGED) return;
    undo_note_save_point(b);
    b->flags |= BF_CHANGED;
    for_each_view(b, [](View* v) { v->flags |= WIN_MODELINE; });
}

// Undo or redo reached a state: at the saved one the buffer is unchanged again.
void check_saved(Buffer* b) {
    if (!b->saved_known || b->undo_state != b->saved_state || !(b->flags & BF_CHANGED)) return;
    b->flags &= ~BF_CHANGED;
    for_each_view(b, [](View* v) { v->flags |= WIN_MODELINE; });
}

// The record's change lies in text hidden by narrowing, where undoing or redoing it
// would edit the wrong lines; its line in the narrowed text otherwise.
bool hidden_by_narrowing(Buffer* b, const UndoRecord* r, int32_t& target, const char* message) {
    target = r->line - hidden_above(b);
    // The end of a narrowed text is the start of the first hidden line below: moving
    // there, or putting a line break back there, is the same in both.
    bool moves_only = r->kind == UNDO_CMND || r->kind == UNDO_CPOS ||
                      (r->kind == UNDO_DELC && r->data[0] == LINE_BREAK && r->offset == 0);
    int32_t end = b->narrow_bottom ? line_number(b, b->header_line) : INT32_MAX;
    if (target < 1 || target > end || (target == end && b->narrow_bottom && !moves_only)) {
        write_message(message);
        return true;
    }
    return false;
}

// The bytes delete_chars(n) would take from the dot forward, line breaks as
// LINE_BREAK, into a new redo entry (nullptr when memory is short).
RedoEntry* new_redo_entry(const View* view, int64_t n, int32_t inserted) {
    Buffer* b = view->buffer;
    Line* header = b->header_line;
    size_t want = static_cast<size_t>(std::max<int64_t>(n, 0));
    auto* e = static_cast<RedoEntry*>(std::malloc(offsetof(RedoEntry, removed) + want + 1));
    if (!e) return nullptr;
    e->next = nullptr;
    e->record = nullptr;
    e->inserted = inserted;
    size_t length = 0;
    const Line* l = view->dot_line;
    int32_t o = view->dot_offset;
    while (length < want && l != header) {
        size_t run = std::min<size_t>(want - length, static_cast<size_t>(l->used - o));
        if (run > 0) {
            std::memcpy(e->removed + length, l->text() + o, run);
            length += run;
            o += static_cast<int32_t>(run);
            continue;
        }
        if (l->next == header && l->used > 0) break;  // no line break to delete there
        e->removed[length++] = LINE_BREAK;
        l = l->next;
        o = 0;
    }
    e->removed_length = static_cast<int32_t>(length);
    return e;
}

}  // namespace

void undo_note_save_point(Buffer* buffer) {
    buffer->saved_state = buffer->undo_state;
    buffer->saved_known = true;
}

void undo_lose_save_point(Buffer* buffer) {
    buffer->saved_known = false;
    discard_redo(buffer);
}


void record_undo(int kind, int32_t count, const char* data) {
    if (text_state.undo_suspended) return;
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    if (!b || !cw || !cw->dot_line) return;
    // Without undo nothing can go back to the saved text; setting $undoflag again
    // drops every list and with it the saved state.
    if (!text_state.undoflag) return;
    bool text_kind = changes_text(kind);
    UndoRecord* top = b->undo_list;
    if (top && top->kind == UNDO_CMND && kind == UNDO_CMND) return;
    if (text_kind) {
        mark_changed(b);
        if (b->redo_list) discard_redo(b);  // a new change: the undone ones stay undone
    }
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
        top->after = new_state();
        b->undo_state = top->after;
        return;
    }
    size_t size = sizeof(UndoRecord);
    if (kind == UNDO_DSTR && count > 0) size = offsetof(UndoRecord, data) + static_cast<size_t>(count) + 1;
    auto* r = static_cast<UndoRecord*>(std::malloc(size));
    if (!r) {
        if (text_kind) undo_lose_save_point(b);  // made but not recorded
        return;
    }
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
    r->before = b->undo_state;
    r->after = text_kind ? new_state() : b->undo_state;
    b->undo_state = r->after;
    push_newest(b, r);
}

UndoRecord* undo_unlink_newest(Buffer* buffer) {
    UndoRecord* r = buffer->undo_list;
    if (!r) return nullptr;
    buffer->undo_list = r->next;
    if (r->next) r->next->prev = nullptr;
    else buffer->undo_oldest = nullptr;
    --buffer->undo_count;
    r->next = nullptr;
    return r;
}

int undo_one() {
    if (!text_state.undoflag) return FALSE;
    View* cw = text_state.current_view;
    Buffer* b = cw->buffer;
    UndoRecord* r = b->undo_list;
    if (!r) return TRUE;
    int32_t target;
    if (hidden_by_narrowing(b, r, target, "%%Undo needs the text hidden by narrowing")) return FALSE;
    bool text_kind = changes_text(r->kind);
    if (text_kind) mark_changed(b);
    // Unlinked first: a reversal that allocates may shed this buffer's oldest records.
    undo_unlink_newest(b);
    bool was_suspended = text_state.undo_suspended;
    text_state.undo_suspended = true;
    goto_line_start(cw, target);
    cw->dot_offset = std::clamp<int32_t>(r->offset, 0, cw->dot_line->used);
    // What the reversal deletes and how much it inserts, kept for redo.
    int64_t deletes = 0;
    int32_t inserts = 0;
    switch (r->kind) {
    case UNDO_INSC:
    case UNDO_ISTR: deletes = int64_t{r->count} + r->new_lines; break;
    case UNDO_DSTR: inserts = std::max(r->count, 0); break;
    case UNDO_REPC: deletes = 1; inserts = r->count; break;
    case UNDO_DELC: inserts = r->count; break;
    default: break;
    }
    RedoEntry* redo = new_redo_entry(cw, deletes, inserts);
    if (redo && r->new_lines > 0) {
        // The lines the insertion made at the end of the buffer bring their own line
        // breaks when it is done again there.
        int32_t drop = std::min(r->new_lines, redo->removed_length);
        while (drop-- > 0 && redo->removed[redo->removed_length - 1] == LINE_BREAK) --redo->removed_length;
    }
    if (!redo) discard_redo(b);  // what was undone before cannot be redone past this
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
    if (status != TRUE) {
        // Partly reversed: the text is in no state the history knows.
        std::free(redo);
        std::free(r);
        undo_lose_save_point(b);
        return status;
    }
    b->undo_state = r->before;
    if (redo) {
        redo->record = r;
        redo->next = b->redo_list;
        b->redo_list = redo;
        ++b->redo_count;
    } else {
        std::free(r);
    }
    if (text_kind) check_saved(b);
    return status;
}

int redo_one() {
    if (!text_state.undoflag) return FALSE;
    View* cw = text_state.current_view;
    Buffer* b = cw->buffer;
    RedoEntry* e = b->redo_list;
    if (!e) return TRUE;
    UndoRecord* r = e->record;
    int32_t target;
    if (hidden_by_narrowing(b, r, target, "%%Redo needs the text hidden by narrowing")) return FALSE;
    bool text_kind = changes_text(r->kind);
    if (text_kind) mark_changed(b);
    b->redo_list = e->next;
    --b->redo_count;
    bool was_suspended = text_state.undo_suspended;
    text_state.undo_suspended = true;
    goto_line_start(cw, target);
    cw->dot_offset = std::clamp<int32_t>(r->offset, 0, cw->dot_line->used);
    int status = TRUE;
    if (e->inserted > 0) status = delete_chars(e->inserted, false);
    if (status == TRUE && e->removed_length > 0)
        status = insert_string(std::string_view(e->removed, static_cast<size_t>(e->removed_length)));
    text_state.undo_suspended = was_suspended;
    std::free(e);
    if (status != TRUE) {
        std::free(r);
        undo_lose_save_point(b);
        return status;
    }
    push_newest(b, r);
    b->undo_state = r->after;
    if (text_kind) check_saved(b);
    return status;
}

void discard_redo(Buffer* buffer) {
    RedoEntry* e = buffer->redo_list;
    while (e) {
        RedoEntry* next = e->next;
        std::free(e->record);
        std::free(e);
        e = next;
    }
    buffer->redo_list = nullptr;
    buffer->redo_count = 0;
}

void discard_undo(Buffer* buffer) {
    UndoRecord* r = buffer->undo_list;
    while (r) {
        UndoRecord* next = r->next;
        std::free(r);
        r = next;
    }
    buffer->undo_list = nullptr;
    buffer->undo_oldest = nullptr;
    buffer->undo_count = 0;
    undo_lose_save_point(buffer);
}

void discard_all_undo() {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
}

std::size_t shed_oldest_undo(Buffer* buffer) {
    if (UndoRecord* r = buffer->undo_oldest) {
        buffer->undo_oldest = r->prev;
        if (r->prev) r->prev->next = nullptr;
        else buffer->undo_list = nullptr;
        --buffer->undo_count;
        std::size_t bytes = record_bytes(r);
        std::free(r);
        return bytes;
    }
    // Nothing older to give: what could be redone goes, all at once.
    std::size_t bytes = 0;
    for (const RedoEntry* e = buffer->redo_list; e; e = e->next)
        bytes += offsetof(RedoEntry, removed) + static_cast<size_t>(e->removed_length) + 1 + record_bytes(e->record);
    discard_redo(buffer);
    return bytes;
}
