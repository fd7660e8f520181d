// fill-paragraph and kill-paragraph.
#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "services/editing/columns.h"
#include "commands/movement.h"
#include "commands/region.h"
#include "commands/words.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

constexpr char PARAGRAPH_BREAK = 0x0D;

// The dot goes `count` characters forward from the start of `line`.
void put_dot_after(Line* line, int64_t count) {
    Window* w = window_state.current_window;
    w->dot_line = line;
    w->dot_offset = 0;
    w->flags |= WIN_MOVED;
    while (count > 0) {
        int step = static_cast<int>(std::min<int64_t>(count, INT_MAX));
        if (cmd_forward_character(FALSE, step) != TRUE) return;
        count -= step;
    }
}

bool line_empty(const Line* line, const Line* header) { return line != header && line->used == 0; }

}  // namespace

int cmd_fill_paragraph(int, int) {
    if (in_view_mode()) return refuse_in_view_mode();
    int fill = word_state.fillcol;
    if (fill <= 0) {
        write_message("No fill column set");
        return FALSE;
    }
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    Line* dot_line = w->dot_line;
    int32_t dot_offset = w->dot_offset;
    cmd_next_paragraph(FALSE, 1);
    Line* end = w->dot_line == header ? header : w->dot_line->next;
    cmd_previous_paragraph(FALSE, 1);
    Line* start = w->dot_line;

    // The paragraph as it is (lines ended by breaks) and as it will be: the lines
    // joined by single blanks, then broken again.
    std::string old_text, new_text;
    int64_t dot_index = -1;
    try {
        for (Line* l = start; l != end && l != header; l = l->next) {
            if (l == dot_line) dot_index = static_cast<int64_t>(old_text.size()) + std::min<int32_t>(dot_offset, l->used);
            old_text.append(l->view());
            old_text += PARAGRAPH_BREAK;
        }
        new_text = old_text;
    } catch (const std::bad_alloc&) {
        force_message("%Out of memory");
        return FALSE;
    }
    auto restore_dot = [&] {
        w->dot_line = dot_line;
        w->dot_offset = dot_offset;
        w->flags |= WIN_MOVED;
    };
    if (old_text.empty()) {
        restore_dot();
        return TRUE;
    }
    new_text.pop_back();
    std::replace(new_text.begin(), new_text.end(), PARAGRAPH_BREAK, ' ');
    wrap_text(new_text, fill);
    if (std::string_view(old_text).substr(0, old_text.size() - 1) == new_text) {
        restore_dot();  // already filled: nothing to change or to undo
        return TRUE;
    }
    // The old lines go through the primitives too, so one undo brings them back, and
    // leaves the dot where it was.
    restore_dot();
    record_undo_char(UNDO_CPOS, 0, 0);
    Line* before = start->prev;
    w->dot_line = start;
    w->dot_offset = 0;
    int status = delete_chars(static_cast<long>(old_text.size()), false);
    if (status == TRUE) status = insert_string(new_text);
    // At the end of the buffer the last new line needs no break of its own.
    if (status == TRUE && end != header) status = insert_newline();
    if (status != TRUE) return status;
    // On the same character as before: blanks and breaks traded places one for one.
    put_dot_after(before->next, dot_index >= 0 ? dot_index : static_cast<int64_t>(old_text.size()));
    if (w->first_column != 0) {
        w->first_column = 0;
        w->flags |= WIN_MOVED | WIN_REDRAW | WIN_MODELINE;
    }
    return TRUE;
}

int cmd_kill_paragraph(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    for (int i = 0; i < n && header->next != header; ++i) {
        cmd_next_paragraph(FALSE, 1);
        w->mark_line[0] = w->dot_line;
        w->mark_offset[0] = w->dot_offset;
        cmd_previous_paragraph(FALSE, 1);
        w->dot_offset = 0;
        Region region;
        if (int status = get_region(region); status != TRUE) return status;
        if (int status = cmd_kill_region(FALSE, 1); status != TRUE) return status;
        // Every paragraph killed goes into the one kill buffer.
        core_state.last_flag |= CF_KILL;
        // The paragraph's own line end, and the blank line after it; a paragraph that
        // follows at once keeps its first character.
        bool removed = false;
        for (int ends = 0; ends < 2 && line_empty(w->dot_line, header); ++ends) {
            if (delete_chars(1, true) != TRUE) break;
            removed = true;
        }
        if (region.size == 0 && !removed) break;  // nothing left to kill
    }
    return TRUE;
}
