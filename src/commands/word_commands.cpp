// Word motions, word case changes, word deletion and count-words.
#include "services/editing/case_tables.h"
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

Window* current() { return window_state.current_window; }

bool forward() { return movement_forward_char(); }
bool backward() { return movement_backward_char(); }

bool at_line_end() { return current()->dot_offset >= current()->dot_line->used; }

// Replaces the character at the dot in place, recording the old one.
void replace_at_dot(int c) {
    Window* w = current();
    // Has to come before the store below, since the byte to record is read from the line itself.
    record_undo_char(UNDO_REPC, 1, w->dot_line->at(w->dot_offset));
    w->dot_line->text()[w->dot_offset] = static_cast<char>(c);
    line_changed(WIN_REDRAW);
}

enum class WordCase { upper, lower, capitalize };

// In UTF-8 mode a byte above 127 is part of a sequence or an invalid byte: the case
// tables change it only in byte mode.
bool changes_case(int c) { return c < 0x80 || !text_state.utf8; }

// Works forward from the dot, first skipping to a word character, and leaves the dot just past the
// last word changed. Running out of buffer gives FALSE, but words already changed stay changed.
int change_word_case(int n, WordCase how) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    while (n-- > 0) {
        while (!at_word_char())
            if (!forward()) return FALSE;
        bool first = true;
        while (at_word_char()) {
            Window* w = current();
            int c = w->dot_line->at(w->dot_offset);
            bool up = how == WordCase::upper || (how == WordCase::capitalize && first);
            // Only a byte in the wrong case is rewritten, so the others leave no undo record.
            // Capitalizing "hELlo" replaces h, E and L and gives "Hello".
            if ((up ? is_lower(c) : is_upper(c)) && changes_case(c)) replace_at_dot(up ? to_upper(c) : to_lower(c));
            first = false;
            if (!forward()) return FALSE;
        }
    }
    return TRUE;
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

// The first step back lets a dot on the start of a word reach the word before. The loops stop one
// character before the word, and the last step forward returns to its start: in "x ab cd" a dot at
// 5 goes to 1, then to 2. If the word starts the buffer, the step back fails and the result is
// FALSE with the dot on that word.
int cmd_previous_word(int f, int n) {
    if (n < 0) return cmd_next_word(f, negate_count(n));
    if (!backward()) return FALSE;
    while (n-- > 0) {
        while (!at_word_char())
            if (!backward()) return FALSE;
        while (at_word_char())
            if (!backward()) return FALSE;
    }
    return forward() ? TRUE : FALSE;
}

// Leaves the current word first and then crosses the gap, so the dot lands on the first character
// of a word: from 0 in "ab cd" it goes to 3.
int cmd_next_word(int f, int n) {
    if (n < 0) return cmd_previous_word(f, negate_count(n));
    while (n-- > 0) {
        while (at_word_char())
            if (!forward()) return FALSE;
        while (!at_word_char())
            if (!forward()) return FALSE;
    }
    return TRUE;
}

// Crosses the gap first and then the word, the reverse of cmd_next_word, so from 0 in "ab cd" the
// dot stops at 2, just past the word.
int cmd_end_of_word(int f, int n) {
    if (n < 0) return cmd_previous_word(f, negate_count(n));
    while (n-- > 0) {
        while (!at_word_char())
            if (!forward()) return FALSE;
        while (at_word_char())
            if (!forward()) return FALSE;
    }
    return TRUE;
}

int cmd_case_word_upper(int, int n) { return change_word_case(n, WordCase::upper); }

int cmd_case_word_lower(int, int n) { return change_word_case(n, WordCase::lower); }

int cmd_case_word_capitalize(int, int n) { return change_word_case(n, WordCase::capitalize); }

// Measures by moving the dot and counting the steps, then puts the dot back and deletes that many
// characters in one call. With n = 0 it stops at the end of the word; otherwise the blanks and
// line ends after the last word go too. At the start of "ab  cd", 0 deletes 2 characters and 1
// deletes 4.
int cmd_delete_next_word(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return FALSE;
    kill_command_start();
    Window* w = current();
    Line* line = w->dot_line;
    int32_t offset = w->dot_offset;
    long count = 0;
    bool more = true;  // false once a move has met the end of the buffer
    auto step = [&] {
        more = forward();
        // A failed move is not counted, so reaching the end of the buffer shortens the deletion
        // instead of refusing it.
        if (more) ++count;
        return more;
    };
    while (!at_word_char() && step()) {
    }
    if (n == 0) {
        while (at_word_char() && step()) {
        }
    } else {
        for (int i = 1; i <= n && more; ++i) {
            while (at_line_end() && step()) {
            }
            while (at_word_char() && step()) {
            }
            if (i < n) {
                while (!at_word_char() && step()) {
                }
            }
        }
        // The line-end test comes first because at the end of a line there is no character for
        // at() to read.
        while ((at_line_end() || is_blank(w->dot_line->at(w->dot_offset))) && step()) {
        }
    }
    // The count is measured from here, so the dot must be back before the deletion.
    w->dot_line = line;
    w->dot_offset = offset;
    return delete_chars(count, true);
}

// Counts the steps back from the dot, then restores it and deletes with a negative count. From the
// end of "ab cd" three steps reach the blank, one is taken off, and "ab " remains.
int cmd_delete_previous_word(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n <= 0) return FALSE;
    kill_command_start();
    // Recorded before the first move, while the dot is still where the command found it.
    record_undo_char(UNDO_CPOS, 0, 0);
    Window* w = current();
    Line* line = w->dot_line;
    int32_t offset = w->dot_offset;
    if (!backward()) return FALSE;
    // The characters from the dot to where it started.
    long count = 1;
    bool at_start = false;  // the words reach back to the start of the buffer
    for (int i = 0; i < n && !at_start; ++i) {
        while (!at_word_char() && !at_start) {
            if (backward()) ++count;
            else at_start = true;
        }
        while (at_word_char() && !at_start) {
            if (backward()) ++count;
            else at_start = true;
        }
    }
    // The blank before the first word deleted stays, unless there is none.
    if (!at_start) --count;
    w->dot_line = line;
    w->dot_offset = offset;
    return delete_chars(-count, true);
}

int cmd_count_words(int, int) {
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    const Line* header = current()->buffer->header_line;
    const Line* line = region.line;
    int32_t offset = region.offset;
    long long words = 0, chars = 0, line_ends = 0;
    bool in_word = false;
    for (int64_t left = region.size; left > 0; --left) {
        int c;
        // A line end counts as one character of the region, like the bytes of the text.
        if (offset >= line->used) {
            if (line == header) break;
            c = '\n';
            ++line_ends;
            line = line->next;
            offset = 0;
        } else {
            c = line->at(offset++);
        }
        ++chars;
        // Letters and digits only: $wchars and "_" do not count here.
        bool word_char = is_letter(c) || (c >= '0' && c <= '9');
        // A word counts at its first character, so one cut off by the end of the region is
        // included.
        if (word_char && !in_word) ++words;
        in_word = word_char;
    }
    // Kept in hundredths: 5 characters in 2 words give 250. Without a word there is nothing to
    // divide by, and it is 0.
    long long average = words > 0 ? chars * 100 / words : 0;
    write_message("Words %D Chars %D Lines %d Avg chars/word %f", words, chars, line_ends + 1, average);
    return TRUE;
}
