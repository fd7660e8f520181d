/*
 * Moves the dot of the current window by characters, lines and pages, or straight to a place in
 * the buffer. The lines form a ring closed by the header line: forward moves can come to rest on
 * it as the end of the buffer, while backward moves stop at the line after it. Line moves in a row
 * share one goal column, kept in movement_state and carried from command to command by CF_GOAL.
 * Line and page commands hand a negative count to their opposite.
 */
#include "commands/movement.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "services/editing/columns.h"
#include "services/core/command_core.h"
#include "ground/byte_cells.h"
#include "display/display.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/value.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

Window* current() { return window_state.current_window; }
Line* header() { return window_state.current_window->buffer->header_line; }

void move_dot(Line* line, int32_t offset) {
    Window* w = current();
    // A move within the same line leaves the flag alone; only a change of line sets WIN_MOVED.
    if (w->dot_line != line) w->flags |= WIN_MOVED;
    w->dot_line = line;
    w->dot_offset = offset;
}

// Measures the goal column unless the previous command was a line move too.
void take_goal() {
    // Keeping the old goal lets the dot pass a short line: from column 20 over a line of 5
    // characters it returns to column 20 on the next long one.
    if (!(core_state.last_flag & CF_GOAL)) movement_state.target = current_column();
    core_state.this_flag |= CF_GOAL;
}

// An argument is a number of lines, not pages. Without one it is the window's rows, plus one when
// mode lines are off, less the overlap: 22 rows and overlap 2 give 20. An overlap as large as the
// window still gives 1, so paging moves on.
int page_size(int f, int n) {
    if (f) return n;
    const Window* w = current();
    int rows = w->text_rows + (display_state.modeflag ? 0 : 1);
    // $overlap may hold any number a macro gave it.
    long long size = static_cast<long long>(rows) - movement_state.overlap;
    return size > 0 ? static_cast<int>(std::min<long long>(size, INT_MAX)) : 1;
}

}  // namespace

namespace {

// One character in the direction, onto the next or previous line at a line's end.
bool step_character(bool forward) {
    Window* w = current();
    if (forward ? w->dot_offset < w->dot_line->used : w->dot_offset > 0) {
        std::string_view text = w->dot_line->view();
        size_t at = static_cast<size_t>(w->dot_offset);
        w->dot_offset = static_cast<int32_t>(forward ? char_next(text, at, text_state.utf8)
                                                     : char_previous(text, at, text_state.utf8));
        return true;
    }
    if (forward) {
        // From the end of the last line a step forward still succeeds and lands on the header;
        // only a step from the header itself fails.
        if (w->dot_line == header()) return false;
        move_dot(w->dot_line->next, 0);
    } else {
        if (w->dot_line->prev == header()) return false;
        move_dot(w->dot_line->prev, w->dot_line->prev->used);
    }
    return true;
}

}  // namespace

bool movement_forward_char() { return step_character(true); }

bool movement_backward_char() { return step_character(false); }

// Turns a count of characters from the dot into bytes, a line break being one of each. With a
// two-byte character before the line's end, n = 2 gives 3. The dot does not move.
long movement_bytes_forward(long n) {
    if (!text_state.utf8 || n <= 0) return n;
    const Window* w = current();
    const Line* line = w->dot_line;
    size_t offset = static_cast<size_t>(w->dot_offset);
    long bytes = 0;
    for (; n > 0; --n) {
        // Characters asked for beyond the end of the buffer count one byte each, so the result
        // still reaches past the text that is left.
        if (line == header()) return bytes + n;
        if (offset < static_cast<size_t>(line->used)) {
            size_t next = char_next(line->view(), offset, true);
            bytes += static_cast<long>(next - offset);
            offset = next;
        } else {
            ++bytes;
            line = line->next;
            offset = 0;
        }
    }
    return bytes;
}

int32_t movement_goal_offset(const Line* line) {
    // Bytes above 127 count one column here whatever $disphigh says.
    DrawRules rules{text_state.hardtab, false, text_state.utf8};
    std::string_view text = line->view();
    long long column = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        TextChar ch = b < 0x80 || !rules.utf8 ? TextChar{b, 1, false} : text_high_char_at(text, i);
        long long next = char_column_after(column, ch, rules);
        // Stops before the character that would cross the goal, so the dot never lies to the right
        // of it. With tab stops every 8 columns and goal 5, a leading tab ends at 8 and the offset
        // is 0.
        if (next > movement_state.target) return static_cast<int32_t>(i);
        column = next;
        i += static_cast<size_t>(ch.length);
    }
    return line->used;
}

int cmd_beginning_of_line(int, int) {
    current()->dot_offset = 0;
    return TRUE;
}

int cmd_end_of_line(int, int) {
    current()->dot_offset = current()->dot_line->used;
    return TRUE;
}

namespace {

// n characters (n >= 0) forward or backward; FALSE at the end or the start of the buffer.
int move_characters(int n, bool forward) {
    bool (*step_one)() = forward ? movement_forward_char : movement_backward_char;
    Window* w = current();
    if (text_state.utf8) {
        // Character by character: the steps inside a line depend on its bytes.
        for (; n > 0; --n)
            if (!step_one()) return FALSE;
        return TRUE;
    }
    while (n > 0) {
        int32_t room = forward ? w->dot_line->used - w->dot_offset : w->dot_offset;
        if (room > 0) {
            // Whole steps inside the line at once: a large count must not crawl.
            int32_t step = std::min<int32_t>(n, room);
            w->dot_offset += forward ? step : -step;
            n -= step;
            continue;
        }
        if (!step_one()) return FALSE;
        // Crossing a line break uses one of the count: 3 bytes before the end of a line, n = 5
        // goes 3, then over the break, then 1 more.
        --n;
    }
    return TRUE;
}

}  // namespace

int cmd_backward_character(int, int n) { return n < 0 ? move_characters(negate_count(n), true) : move_characters(n, false); }

int cmd_forward_character(int, int n) { return n < 0 ? move_characters(negate_count(n), false) : move_characters(n, true); }

int cmd_beginning_of_file(int, int) {
    move_dot(header()->next, 0);
    return TRUE;
}

int cmd_end_of_file(int, int) {
    move_dot(header(), 0);
    return TRUE;
}

int cmd_goto_line(int f, int n) {
    if (!f) {
        std::string reply;
        int status = prompt_string("Line to GOTO: ", reply, 129);
        if (status != TRUE) {
            write_message("[Aborted]");
            return status;
        }
        // A macro number: from a command line the reply was an expression already.
        n = to_number(reply);
    }
    if (n <= 0) return FALSE;
    // Straight to the line's start: a goal column kept by an earlier line move does
    // not apply to a numbered line.
    Line* line = header()->next;
    while (--n > 0 && line != header()) line = line->next;
    move_dot(line, 0);
    return TRUE;
}

int cmd_next_line(int f, int n) {
    if (n < 0) return cmd_previous_line(f, negate_count(n));
    Window* w = current();
    // Only a start on the header fails; a count larger than the lines left moves as far as it can
    // and gives TRUE.
    if (w->dot_line == header()) return FALSE;
    // Must come before the dot moves, because the goal is measured at the dot's present column.
    take_goal();
    Line* line = w->dot_line;
    while (n-- > 0 && line != header()) line = line->next;
    w->dot_line = line;
    w->dot_offset = movement_goal_offset(line);
    w->flags |= WIN_MOVED;
    return TRUE;
}

int cmd_previous_line(int f, int n) {
    if (n < 0) return cmd_next_line(f, negate_count(n));
    Window* w = current();
    if (w->dot_line->prev == header()) return FALSE;
    take_goal();
    Line* line = w->dot_line;
    while (n-- > 0 && line->prev != header()) line = line->prev;
    w->dot_line = line;
    w->dot_offset = movement_goal_offset(line);
    w->flags |= WIN_MOVED;
    return TRUE;
}

int cmd_next_page(int f, int n) {
    if (n < 0) return cmd_previous_page(f, negate_count(n));
    Window* w = current();
    n = page_size(f, n);
    // Paging counts from the top of the window, not from the dot, and then puts the dot at the
    // start of the new top line.
    Line* line = w->top_line;
    while (n-- > 0 && line != header()) line = line->next;
    w->top_line = line;
    w->dot_line = line;
    w->dot_offset = 0;
    w->flags |= WIN_REDRAW;
    return TRUE;
}

int cmd_previous_page(int f, int n) {
    if (n < 0) return cmd_next_page(f, negate_count(n));
    Window* w = current();
    n = page_size(f, n);
    Line* line = w->top_line;
    while (n-- > 0 && line->prev != header()) line = line->prev;
    w->top_line = line;
    w->dot_line = line;
    w->dot_offset = 0;
    w->flags |= WIN_REDRAW;
    return TRUE;
}
