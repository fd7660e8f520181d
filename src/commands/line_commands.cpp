// Commands that break, join and kill lines, and string insertion.
#include <string>

#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "services/core/key_input.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/undo.h"

namespace {

// Makes up to n line breaks one at a time. `inserted` holds the number really made, also when an
// insertion fails or the abort key ends the loop, so cmd_open_line can step back over exactly
// those.
int insert_line_breaks(int n, int& inserted) {
    inserted = 0;
    for (; inserted < n; ++inserted) {
        // A huge count takes long and much memory: the abort key stops it.
        if (inserted % INTERRUPT_STEPS == INTERRUPT_STEPS - 1 && keyboard_interrupted())
            return cmd_abort_command(FALSE, 1);
        int status = insert_newline();
        if (status != TRUE) return status;
    }
    return TRUE;
}

// The characters kill-to-end-of-line takes with an argument: positive forward, negative
// backward; false when the header line comes first.
bool kill_amount(int n, long& amount) {
    const Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    const Line* line = w->dot_line;
    // A zero argument kills back to the start of the line; the amount is negative because
    // delete_chars takes a direction in its sign.
    if (n == 0) {
        amount = -static_cast<long>(w->dot_offset);
        return true;
    }
    if (n > 0) {
        if (line == header) return false;
        // The rest of this line and its break, then each further line whole. With the dot at 3 in
        // a line of 10 bytes and 5 bytes in the next, n = 2 gives 8 + 6 = 14.
        amount = line->used - w->dot_offset + 1L;
        while (--n > 0) {
            line = line->next;
            if (line == header) return false;
            amount += line->used + 1L;
        }
        return true;
    }
    // First back to the start of this line, then over whole lines above with their breaks. With
    // the dot at 4 and 6 bytes in the line above, n = -1 gives -4 - 7 = -11.
    amount = -static_cast<long>(w->dot_offset);
    for (long above = -static_cast<long>(n); above > 0; --above) {
        line = line->prev;
        if (line == header) return false;
        amount -= line->used + 1L;
    }
    return true;
}

int insert_repeated(bool overwrite, int f, int n) {
    std::string reply;
    int status = prompt_string_until(overwrite ? "String to overwrite: " : "String to insert: ", reply, 128,
                                     prompt_state.sterm);
    if (status != TRUE) return status;
    // Without an argument the text goes in once; a negative count repeats as often as the positive
    // one.
    if (!f) n = 1;
    long count = n < 0 ? -static_cast<long>(n) : n;
    // Nothing to repeat: a huge count of an empty text must not spin.
    if (reply.empty()) return TRUE;
    status = TRUE;
    for (long done = 0; done < count; ++done) {
        if (done % INTERRUPT_STEPS == INTERRUPT_STEPS - 1 && keyboard_interrupted())
            return cmd_abort_command(FALSE, 1);
        status = overwrite ? overwrite_string(reply) : insert_string(reply);
        if (status == FALSE) break;
    }
    return status;
}

}  // namespace

int cmd_open_line(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    int inserted = 0;
    int status = insert_line_breaks(n, inserted);
    // Back over the breaks made, so the dot stays before them even after a failure.
    if (inserted > 0) cmd_backward_character(f, inserted);
    return status;
}

int cmd_newline(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    const Buffer* b = text_state.current_buffer;
    const Window* w = window_state.current_window;
    // Only a single newline on a real line gets C indentation; a larger count, or the dot on the
    // header line past the text, takes the plain path below.
    if (n == 1 && (b->modes & MD_CMODE) && w->dot_line != b->header_line) return c_mode_newline();
    if ((b->modes & MD_WRAP) && word_state.fillcol > 0 && current_column() > word_state.fillcol)
        run_hook(hook_state.wraphook);
    int inserted = 0;
    return insert_line_breaks(n, inserted);
}

// On a text line this removes the blank lines below it, on a blank line the run around it. The
// upward walk ends at the text line above the run, or at the buffer's first line, which stays even
// when it is blank itself.
int cmd_delete_blank_lines(int, int) {
    if (in_view_mode()) return refuse_in_view_mode();
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    Line* line = w->dot_line;
    while (line->used == 0 && line->prev != header) line = line->prev;
    long count = 0;
    for (Line* l = line->next; l != header && l->used == 0; l = l->next) ++count;
    if (count == 0) return TRUE;
    if (w->dot_line != line->next) w->flags |= WIN_MOVED;
    w->dot_line = line->next;
    w->dot_offset = 0;
    // An empty line is just its break, so the number of lines is also the number of characters to
    // delete.
    return delete_chars(count, false);
}

int cmd_kill_to_end_of_line(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    // Only the first of several kills in a row moves on in the ring, so the following ones add to
    // the same kill.
    if (!(core_state.last_flag & CF_KILL)) kill_next();
    core_state.this_flag |= CF_KILL;
    record_undo_char(UNDO_CPOS, 0, 0);
    const Window* w = window_state.current_window;
    long amount;
    if (!f) {
        amount = w->dot_line->used - w->dot_offset;
        // At the end of the line there is no text left to take, so the break itself is killed and
        // the next line joins this one.
        if (amount == 0) amount = 1;
    } else if (!kill_amount(n, amount)) {
        return FALSE;
    }
    return delete_chars(amount, true);
}

int cmd_insert_string(int f, int n) { return insert_repeated(false, f, n); }

int cmd_overwrite_string(int f, int n) { return insert_repeated(true, f, n); }

// Kills the dot's line with its break and puts `text` in its place, so the old line can be yanked
// back. The header line holds no text to replace and gives FALSE.
int replace_current_line(std::string_view text) {
    if (in_view_mode()) return refuse_in_view_mode();
    Buffer* b = text_state.current_buffer;
    Window* cw = window_state.current_window;
    Line* header = b->header_line;
    cw->dot_offset = 0;
    Line* l = cw->dot_line;
    if (l == header) return FALSE;
    // Must be found out before the deletion, which takes `l` out of the buffer.
    bool last = l->next == header;
    if (!(core_state.last_flag & CF_KILL)) kill_next();
    core_state.this_flag |= CF_KILL;
    record_undo_char(UNDO_CPOS, 0, 0);
    int s = delete_chars(long{l->used} + 1, true);
    if (s != TRUE) return s;
    if (last) {
        // The last line went with its line break: make it again rather than adding
        // an empty line after the new text.
        s = insert_newline();
        if (s != TRUE) return s;
        cw->dot_line = header->prev;
        cw->dot_offset = 0;
        cw->flags |= WIN_MOVED;
        return insert_string(text);
    }
    s = insert_string(text);
    if (s != TRUE) return s;
    s = insert_newline();
    if (s != TRUE) return s;
    // The new break left the dot on the line below; go back up to the replaced one.
    cmd_previous_line(TRUE, 1);
    return s;
}
