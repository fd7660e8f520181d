// The text primitives: insertion, line breaks, deletion and joins at the dot of the
// current view, each with the fix-up of the dot, marks and top line of the buffer's views.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ground/assertion.h"
#include "ground/status.h"
#include "ground/utf8.h"
#include "ground/message.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/text_services.h"
#include "text/undo.h"
#include "text/view.h"

namespace {

// Refuses an edit of a VIEW buffer. The message is written here; the dispatcher rings
// the bell for each refusal counted in view_refusals.
int refuse_view_edit() {
    ++text_state.view_refusals;
    write_message("[Key illegal in VIEW mode]");
    return FALSE;
}

// In UTF-8 mode an edit can join bytes into a new sequence (a lead byte and the
// continuation bytes after a deleted stretch): a position left inside it moves to its
// start. The current view's dot is the caller's: a primitive leaves it where the edit
// puts it, and the command loop puts it on a boundary once the command is done.
// Text joined at `at` of a line cannot make a character across the join (so every
// position kept its boundary) when the byte now there continues no sequence.
bool joins_cleanly(const Line* line, int32_t at) {
    return at >= line->used || (line->at(at) & 0xC0) != 0x80;
}

void keep_boundaries(Buffer* b, Line* line, bool current_dot_too = false) {
    if (!text_state.utf8) return;
    std::string_view text = line->view();
    line_for_each_position(b, [&](Line*& l, int32_t& offset, bool current_dot) {
        if (l != line || (current_dot && !current_dot_too)) return;
        offset = static_cast<int32_t>(char_start(text, static_cast<size_t>(offset), true));
    });
}

// A counted insertion longer than this goes in pieces, with a look for the abort key
// after each.
constexpr int32_t INSERT_PIECE = 65536;

// n bytes at the dot: copies of c, or the bytes of run when given. A line that must
// grow gets room for `room` new bytes when that is more than n (the rest of a counted
// insertion), so the line grows once.
int insert_run(int32_t n, int c, const char* run, int32_t room = 0) {
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    Line* line = cw->dot_line;
    int32_t o = cw->dot_offset;
    char first = run ? run[0] : static_cast<char>(c);
    auto fill = [&](char* at) {
        if (run) std::memcpy(at, run, static_cast<size_t>(n));
        else std::memset(at, c, static_cast<size_t>(n));
    };

    if (line == b->header_line) {
        if (!OZMIN_ASSERT(o == 0)) return FALSE;
        if (line_too_long(n)) return FALSE;
        Line* fresh = line_alloc_capacity(line_round_capacity(std::max(n, room)));
        if (!fresh) return FALSE;
        record_undo(UNDO_INSC, n, &first);
        line_changed_noted(WIN_EDITED);  // a fresh line is noted when made
        fill(fresh->text());
        fresh->used = n;
        line_link_before_in(b, fresh, line);
        cw->dot_line = fresh;
        cw->dot_offset = n;
        return TRUE;
    }

    if (o < 0 || o > line->used) o = std::clamp<int32_t>(o, 0, line->used);
    if (line_too_long(int64_t{line->used} + n)) return FALSE;
    Line* target = line;
    if (line->used + n > line->capacity()) {
        int64_t needed = int64_t{line->used} + std::max(n, room);
        target = line_alloc_capacity(line_round_capacity(needed, line->used));
        if (!target) return FALSE;
    }
    record_undo(UNDO_INSC, n, &first);
    line_changed_noted(WIN_EDITED);
    if (target != line) {
        std::memcpy(target->text(), line->text(), static_cast<size_t>(o));
        std::memcpy(target->text() + o + n, line->text() + o, static_cast<size_t>(line->used - o));
        target->used = line->used + n;
        line_replace_in(b, line, target);
        note_line_moved(line, o, target);
    } else {
        std::memmove(line->text() + o + n, line->text() + o, static_cast<size_t>(line->used - o));
        line->used += n;
        note_line_change(line, o);
    }
    fill(target->text() + o);

    line_move_top_lines(b, line, target);
    line_for_each_position(b, [&](Line*& l, int32_t& offset, bool current_dot) {
        if (l != line) return;
        l = target;
        if (offset > o || current_dot) offset += n;
    });
    if (target != line) line_release(line);
    // ASCII put between two characters leaves every position on a boundary.
    const char* put = target->text() + o;
    if (std::any_of(put, put + n, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }) ||
        !joins_cleanly(target, o + n))
        keep_boundaries(b, target);
    return TRUE;
}

// A long counted insertion: the room is reserved by the first piece, and the abort key
// stops it after any piece with what was inserted so far (one INSC record covers it).
int insert_counted(int32_t n, int c) {
    View* cw = text_state.current_view;
    Line* header = text_state.current_buffer->header_line;
    int64_t length = cw->dot_line == header ? 0 : cw->dot_line->used;
    if (line_too_long(length + n)) return FALSE;
    for (int32_t done = 0; done < n;) {
        // Each piece moves the text after the dot, so none is shorter than that text.
        int32_t after = cw->dot_line == header ? 0 : cw->dot_line->used - cw->dot_offset;
        int32_t piece = std::min(n - done, std::max(INSERT_PIECE, after));
        int s = insert_run(piece, c, nullptr, n - done);
        if (s != TRUE) return s;
        done += piece;
        if (done < n && text_services.abort_requested()) return ABORT;
    }
    return TRUE;
}

// Positions inside [s, s + count) of line go to s; those after it move back.
void fix_deleted_span(Buffer* b, Line* line, int32_t s, int32_t count) {
    line_for_each_position(b, [&](Line*& l, int32_t& offset, bool) {
        if (l != line) return;
        if (offset >= s + count) offset -= count;
        else if (offset > s) offset = s;
    });
}

// Joins the dot line with the next; `removed` tells whether a line break went.
int join_lines(bool& removed) {
    removed = false;
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    Line* l = cw->dot_line;
    Line* header = b->header_line;
    if (l == header) return FALSE;
    Line* m = l->next;
    // The record goes at the end of the line, where undo puts the line break back.
    auto record_join = [&] {
        int32_t saved = cw->dot_offset;
        cw->dot_offset = l->used;
        record_undo_char(UNDO_DELC, 1, LINE_BREAK);
        cw->dot_offset = saved;
    };
    if (m == header) {
        // Only an empty last line has a line break to give up.
        if (l->used == 0) {
            record_join();
            line_free_in(b, l);
            removed = true;
        }
        return TRUE;
    }
    if (line_too_long(int64_t{l->used} + m->used)) return FALSE;
    int32_t old_used = l->used;
    if (l->capacity() - l->used >= m->used) {
        record_join();
        int32_t n = line_number(b, l);
        std::memcpy(l->text() + l->used, m->text(), static_cast<size_t>(m->used));
        l->used += m->used;
        note_line_change(l, old_used);
        line_move_top_lines(b, m, l);
        line_for_each_position(b, [&](Line*& p, int32_t& offset, bool) {
            if (p == m) {
                p = l;
                offset += old_used;
            }
        });
        line_unlink(m);
        line_release(m);
        line_cache_set(b, l, n);
        keep_boundaries(b, l);
        removed = true;
        return TRUE;
    }
    Line* joined = line_alloc(l->used + m->used);
    if (!joined) return FALSE;
    record_join();
    int32_t n = line_number(b, l);
    std::memcpy(joined->text(), l->text(), static_cast<size_t>(l->used));
    std::memcpy(joined->text() + l->used, m->text(), static_cast<size_t>(m->used));
    joined->used = l->used + m->used;
    note_line_moved(l, old_used, joined);
    line_move_top_lines(b, l, joined);
    line_move_top_lines(b, m, joined);
    line_for_each_position(b, [&](Line*& p, int32_t& offset, bool) {
        if (p == l) {
            p = joined;
        } else if (p == m) {
            p = joined;
            offset += old_used;
        }
    });
    line_replace_in(b, l, joined);
    line_unlink(m);
    line_release(l);
    line_release(m);
    line_cache_set(b, joined, n);
    keep_boundaries(b, joined);
    removed = true;
    return TRUE;
}

// The inserted-characters count of insert_string's ISTR record after a failure.
// `was_changed`: the buffer's changed flag before the record was made.
void trim_string_record(UndoRecord* record, int32_t inserted, bool was_changed) {
    Buffer* b = text_state.current_buffer;
    if (!record || b->undo_list != record) return;
    if (inserted > 0) {
        record->count = inserted;
        return;
    }
    // Nothing went in: the text, and whether it is as saved, are as before.
    undo_unlink_newest(b);
    b->undo_state = record->before;
    if (!was_changed) b->flags &= ~BF_CHANGED;
    std::free(record);
}

}  // namespace

void line_snap_positions(Line* line) {
    if (text_state.current_buffer) keep_boundaries(text_state.current_buffer, line, true);
}

int line_insert_bytes(std::string_view bytes) {
    if (in_view_mode()) return refuse_view_edit();
    if (bytes.empty()) return TRUE;
    if (line_too_long(static_cast<int64_t>(bytes.size()))) return FALSE;
    return insert_run(static_cast<int32_t>(bytes.size()), 0, bytes.data());
}

int insert_chars(int n, int c) {
    if (in_view_mode()) return refuse_view_edit();
    if (n == 0) return TRUE;
    if (n < 0) return FALSE;
    if (n > INSERT_PIECE) return insert_counted(n, c);
    return insert_run(n, c, nullptr);
}

int insert_newline() {
    if (in_view_mode()) return refuse_view_edit();
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    Line* l = cw->dot_line;
    int32_t o = std::clamp<int32_t>(cw->dot_offset, 0, l->used);
    Line* first = line_alloc(o);
    if (!first) return FALSE;
    record_undo_char(UNDO_INSC, 1, LINE_BREAK);
    line_changed_noted(WIN_REDRAW);
    std::memcpy(first->text(), l->text(), static_cast<size_t>(o));
    std::memmove(l->text(), l->text() + o, static_cast<size_t>(l->used - o));
    line_set_used(l, l->used - o);
    note_line_moved(l, o, first);  // the head went to `first`; l keeps the rest
    note_line_change(l, 0);
    line_link_before_in(b, first, l);
    line_move_top_lines(b, l, first);
    line_for_each_position(b, [&](Line*& p, int32_t& offset, bool) {
        if (p != l) return;
        if (offset < o) p = first;
        else offset -= o;
    });
    return TRUE;
}

int delete_newline() {
    if (in_view_mode()) return refuse_view_edit();
    bool removed;
    return join_lines(removed);
}

int delete_chars(long n, bool to_kill) {
    if (in_view_mode()) return refuse_view_edit();
    Buffer* b = text_state.current_buffer;
    View* cw = text_state.current_view;
    Line* header = b->header_line;
    while (n > 0) {
        Line* l = cw->dot_line;
        if (l == header) return FALSE;
        int32_t o = cw->dot_offset;
        int32_t chunk = static_cast<int32_t>(std::min<long>(n, l->used - o));
        if (chunk <= 0) {
            // The end of a non-empty last line has no line break to delete.
            if (l->next == header && l->used > 0) return TRUE;
            line_changed_noted(WIN_REDRAW);  // the join notes its lines
            bool removed;
            int s = join_lines(removed);
            if (s != TRUE) return s;
            if (removed && to_kill && kill_insert(false, LINE_BREAK) != TRUE) return FALSE;
            --n;
            continue;
        }
        line_changed_noted(WIN_EDITED);
        note_line_change(l, o);
        if (to_kill) {
            for (int32_t i = 0; i < chunk; ++i)
                if (kill_insert(false, l->at(o + i)) != TRUE) return FALSE;
        }
        record_undo(UNDO_DSTR, chunk, l->text() + o);
        std::memmove(l->text() + o, l->text() + o + chunk, static_cast<size_t>(l->used - o - chunk));
        line_set_used(l, l->used - chunk);
        fix_deleted_span(b, l, o, chunk);
        if (!joins_cleanly(l, o)) keep_boundaries(b, l);
        n -= chunk;
    }
    while (n < 0) {
        Line* l = cw->dot_line;
        int32_t o = cw->dot_offset;
        if (o <= 0 && l == header->next) return FALSE;  // start of the buffer
        int32_t chunk = static_cast<int32_t>(std::min<long>(-n, o));
        if (chunk <= 0) {
            line_changed_noted(WIN_REDRAW);  // the join notes its lines
            Line* p = l->prev;
            cw->dot_line = p;
            cw->dot_offset = p->used;
            cw->flags |= WIN_MOVED;
            bool removed;
            int s = join_lines(removed);
            if (s != TRUE) return s;
            if (removed && to_kill && kill_insert(true, LINE_BREAK) != TRUE) return FALSE;
            ++n;
            continue;
        }
        line_changed_noted(WIN_EDITED);
        int32_t s = o - chunk;
        note_line_change(l, s);
        if (to_kill) {
            for (int32_t i = o - 1; i >= s; --i)
                if (kill_insert(true, l->at(i)) != TRUE) return FALSE;
        }
        cw->dot_offset = s;
        record_undo(UNDO_DSTR, chunk, l->text() + s);
        cw->dot_offset = o;
        std::memmove(l->text() + s, l->text() + o, static_cast<size_t>(l->used - o));
        line_set_used(l, l->used - chunk);
        fix_deleted_span(b, l, s, chunk);
        if (!joins_cleanly(l, s)) keep_boundaries(b, l);
        n += chunk;
    }
    return TRUE;
}

int insert_string(std::string_view text) {
    if (text.empty()) return TRUE;
    if (in_view_mode()) return refuse_view_edit();
    if (line_too_long(static_cast<int64_t>(text.size()))) {
        write_message("%%Can not insert string");
        return FALSE;
    }
    Buffer* b = text_state.current_buffer;
    UndoRecord* before = b->undo_list;
    bool was_changed = b->flags & BF_CHANGED;
    record_undo(UNDO_ISTR, static_cast<int32_t>(text.size()), nullptr);
    UndoRecord* record = b->undo_list != before ? b->undo_list : nullptr;
    bool was_suspended = text_state.undo_suspended;
    text_state.undo_suspended = true;
    int status = TRUE;
    int32_t inserted = 0;
    View* cw = text_state.current_view;
    while (!text.empty()) {
        size_t cr = text.find(LINE_BREAK);
        size_t run = cr == std::string_view::npos ? text.size() : cr;
        if (run > 0) {
            // Characters at the end of the buffer make a new line with its own line
            // break, which undo must take away as well.
            bool new_line = cw->dot_line == b->header_line;
            status = insert_run(static_cast<int32_t>(run), 0, text.data());
            if (status != TRUE) break;
            inserted += static_cast<int32_t>(run);
            if (new_line && record) ++record->new_lines;
            text.remove_prefix(run);
            continue;
        }
        status = insert_newline();
        if (status != TRUE) break;
        ++inserted;
        text.remove_prefix(1);
    }
    text_state.undo_suspended = was_suspended;
    if (status != TRUE) {
        trim_string_record(record, inserted, was_changed);  // first: the message may run out of memory
        write_message("%%Can not insert string");
    }
    return status;
}

namespace {

// One character (its bytes) over the character at the dot: a tab that still spans
// columns after this one stays, and the character goes in front of it.
int overwrite_with(std::string_view bytes) {
    View* cw = text_state.current_view;
    Line* l = cw->dot_line;
    if (cw->dot_offset < l->used) {
        int hardtab = text_state.hardtab;
        bool replace = true;
        if (l->at(cw->dot_offset) == '\t' && hardtab != 0)
            replace = cw->dot_offset % hardtab == hardtab - 1;
        if (replace) {
            int s = delete_chars(char_length_at(l->view(), static_cast<size_t>(cw->dot_offset), text_state.utf8), false);
            if (s != TRUE) return s;
        }
    }
    if (bytes.size() == 1) return insert_chars(1, static_cast<unsigned char>(bytes[0]));
    return line_insert_bytes(bytes);
}

}  // namespace

int overwrite_char(int c) {
    if (in_view_mode()) return refuse_view_edit();
    char byte = static_cast<char>(c);
    return overwrite_with(std::string_view(&byte, 1));
}

int overwrite_string(std::string_view text) {
    if (in_view_mode()) return refuse_view_edit();
    for (size_t i = 0; i < text.size();) {
        size_t length = static_cast<size_t>(char_length_at(text, i, text_state.utf8));
        int s = text[i] == LINE_BREAK ? insert_newline() : overwrite_with(text.substr(i, length));
        if (s != TRUE) {
            write_message("%%Out of memory while overwriting");
            return s;
        }
        i += length;
    }
    return TRUE;
}

std::string current_line_text() {
    View* cw = text_state.current_view;
    if (!cw || !cw->dot_line) return {};
    std::string_view v = cw->dot_line->view();
    return std::string(v.substr(0, std::min<size_t>(v.size(), 127)));
}
