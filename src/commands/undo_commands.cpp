// The undo commands: undo, redo, delete-undos and the "[Undos]" listing.
#include <string>
#include <string_view>
#include <vector>

#include "commands/editing_commands.h"
#include "services/core/editor_buffers.h"
#include "ground/keys.h"
#include "ground/status.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// Undoes whole commands and lists the buffer's undo records in "[Undos]". Records form a list with
// the newest first, and UNDO_CMND records divide it into commands, so cmd_undo works back from one
// such record to the next. The listing turns each record into a line of text before it touches the
// "[Undos]" buffer.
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
    // Flipping bit 0x40 gives a control byte its printable partner: 0x01 becomes 'A' and 0x7F
    // becomes '?', each with KEY_CTRL added.
    if (c < 0x20 || c == 0x7F) code = KEY_CTRL | (c ^ 0x40);
    return key_name(code);
}

// `sequence` is the record's number, or for a record that can be redone "R" and its
// place in the order of redoing.
std::string undo_listing_line(const UndoRecord* r, const std::string& sequence) {
    std::string s = std::string(sequence.size() < 7 ? 7 - sequence.size() : 0, ' ') + sequence + " " +
                    pad_left(r->line, 7) + "/" +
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

}  // namespace

int cmd_undo(int f, int n) {
    if (!text_state.undoflag) return FALSE;
    if (!f) n = 1;
    if (n <= 0) return FALSE;
    Buffer* b = window_state.current_window->buffer;
    int status = TRUE;
    while (status == TRUE && n > 0 && b->undo_list) {
        // The first record is undone whatever its kind, because the head may itself be UNDO_CMND;
        // testing it first would stop at once. With CMND, INSC, DELC, CMND at the head, one pass
        // undoes three records and stops before the second CMND. A count beyond the list's length
        // simply ends when the list is empty.
        status = undo_one();
        while (status == TRUE && b->undo_list && b->undo_list->kind != UNDO_CMND) status = undo_one();
        --n;
    }
    return status;
}

// Redoes as undo undid: one step is every record up to and including the next
// boundary, so the list of records is again as it was before that undo. A step that
// would only move the dot (undo went on past the oldest change) goes on to the next.
int cmd_redo(int f, int n) {
    if (!text_state.undoflag) return FALSE;
    if (!f) n = 1;
    if (n <= 0) return FALSE;
    Buffer* b = window_state.current_window->buffer;
    int status = TRUE;
    while (status == TRUE && n > 0 && b->redo_list) {
        bool changed = false, boundary = false;
        while (status == TRUE && b->redo_list && !(changed && boundary)) {
            int kind = b->redo_list->record->kind;
            boundary = kind == UNDO_CMND;
            changed = changed || (kind != UNDO_CMND && kind != UNDO_CPOS);
            status = redo_one();
        }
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
    // What can be redone comes first, the last to redo at the top: the list reads
    // from the newest text down.
    std::vector<const UndoRecord*> redo;
    for (const RedoEntry* e = b->redo_list; e; e = e->next) redo.push_back(e->record);
    for (size_t i = redo.size(); i > 0; --i) lines.push_back(undo_listing_line(redo[i - 1], "R" + std::to_string(i)));
    int sequence = b->undo_count;
    for (const UndoRecord* r = b->undo_list; r; r = r->next)
        lines.push_back(undo_listing_line(r, std::to_string(sequence--)));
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
