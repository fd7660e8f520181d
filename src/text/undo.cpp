// Undo records: made by the text primitives and the dispatcher's boundaries, undone a
// command at a time.
#include "text/undo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/movement.h"
#include "core/status.h"
#include "core/keys.h"
#include "display/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"

namespace {

constexpr char LINE_BREAK = 0x0D;

constexpr std::string_view undo_kind_name(int kind) {
    switch (kind) {
    case UNDO_CMND: return "CMND";
    case UNDO_DELC: return "DELC";
    case UNDO_INSC: return "INSC";
    case UNDO_DSTR: return "DSTR";
    case UNDO_ISTR: return "ISTR";
    case UNDO_REPC: return "REPC";
    case UNDO_CPOS: return "CPOS";
    default: return "????";
    }
}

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

// Lines hidden above a narrowed region. Records count lines from the true top of the
// buffer, so they keep their meaning when the buffer is narrowed or widened.
int32_t hidden_above(const Buffer* b) {
    int32_t count = 0;
    for (const Line* l = b->narrow_top; l; l = l->next) ++count;
    return count;
}

std::string pad_left(long long value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string pad_right(long long value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string byte_name(unsigned char c) {
    int code = c;
    if (c < 0x20 || c == 0x7F) code = KEY_CTRL | (c ^ 0x40);
    return key_name(code);
}

std::string undo_listing_line(const UndoRecord* r, int sequence) {
    std::string s = pad_left(sequence, 7) + " " + pad_left(r->line, 7) + "/" +
                    pad_right(r->offset, 6) + " " + pad_right(r->count, 3) + " ";
    s += undo_kind_name(r->kind);
    s += "  ";
    switch (r->kind) {
    case UNDO_DELC:
    case UNDO_INSC:
    case UNDO_REPC:
        s += byte_name(static_cast<unsigned char>(r->data[0]));
        break;
    case UNDO_DSTR: {
        std::string_view text(r->data, static_cast<size_t>(r->count));
        s += '"';
        if (text.size() >= 19) {
            s += text.substr(0, 19);
            s += '+';
        } else {
            s += text;
        }
        s += '"';
        break;
    }
    default:
        break;
    }
    return s;
}

// Dot to the line numbered `target` (the end of the buffer past the last line),
// walked from dot or from the top, whichever is nearer: undoing a long command walks
// back through the buffer a record at a time, never from the top for each record.
void move_to_line_number(Buffer* b, Window* w, int32_t target) {
    Line* header = b->header_line;
    Line* line = w->dot_line;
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
    if (w->dot_line != line) w->flags |= WIN_MOVED;
    w->dot_line = line;
    w->dot_offset = 0;
}

}  // namespace

void record_undo(int kind, int32_t count, const char* data) {
    if (!text_state.undoflag || text_state.undo_suspended) return;
    Buffer* b = text_state.current_buffer;
    Window* cw = window_state.current_window;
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
    Window* cw = window_state.current_window;
    Buffer* b = cw->buffer;
    UndoRecord* r = b->undo_list;
    if (!r) return TRUE;
    // Unlinked first: a reversal that allocates may shed this buffer's oldest records.
    b->undo_list = r->next;
    --b->undo_count;
    int32_t target = r->line - hidden_above(b);
    bool moves_only = r->kind == UNDO_CMND || r->kind == UNDO_CPOS;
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
    move_to_line_number(b, cw, target);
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

int cmd_undo(int f, int n) {
    if (!text_state.undoflag) return FALSE;
    if (!f) n = 1;
    if (n <= 0) return FALSE;
    Buffer* b = window_state.current_window->buffer;
    int status = TRUE;
    while (status == TRUE && n > 0 && b->undo_list) {
        status = undo_one();
        while (status == TRUE && b->undo_list && b->undo_list->kind != UNDO_CMND) status = undo_one();
        --n;
    }
    return status;
}

int cmd_delete_undos(int, int) {
    discard_undo(text_state.current_buffer);
    return TRUE;
}

int cmd_list_undos(int, int) {
    Buffer* list = find_buffer("[Undos]", true, BF_INVISIBLE);
    if (!list) return FALSE;
    // Built first: appending may shed undo records under memory pressure.
    std::vector<std::string> lines;
    Buffer* b = window_state.current_window->buffer;
    int sequence = b->undo_count;
    for (const UndoRecord* r = b->undo_list; r; r = r->next) lines.push_back(undo_listing_line(r, sequence--));
    list->flags &= ~BF_CHANGED;
    int status = clear_buffer(list);
    if (status != TRUE) return status;
    list->file_name.clear();
    if (append_line(list, "           Line/Pos  REP   Type  Data") != TRUE ||
        append_line(list, "           --------  ---   ----  ----") != TRUE)
        return FALSE;
    for (const std::string& s : lines)
        if (append_line(list, s) != TRUE) return FALSE;
    return show_buffer(list);
}
