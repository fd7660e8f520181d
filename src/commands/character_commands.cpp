// buffer-position and the commands on single characters.
#include <algorithm>
#include <string>
#include <string_view>

#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/undo.h"

namespace {

// A killing command continues the previous command's kill buffer, else starts the next.
void start_kill() {
    // The test reads last_flag and the mark goes into this_flag, whether or not kill_next ran, so
    // a run of kills stays one chain.
    if (!(core_state.last_flag & CF_KILL)) kill_next();
    core_state.this_flag |= CF_KILL;
}

// Replaces the byte at offset i of the dot line in place, recording the old byte.
void replace_char(int32_t i, unsigned char c) {
    Window* w = window_state.current_window;
    w->dot_offset = i;
    // The old byte is read here, before the store below; in the other order the record would hold
    // the new byte. The dot is left at i, so callers must set it again.
    record_undo_char(UNDO_REPC, 1, w->dot_line->at(i));
    w->dot_line->text()[i] = static_cast<char>(c);
}

}  // namespace

int cmd_buffer_position(int, int) {
    const Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    long long lines = 0, chars = 0;
    long long lines_before = 0, chars_before = 0;
    int at_dot = LINE_BREAK;
    bool found = false;
    for (const Line* l = header->next; l != header; l = l->next) {
        if (l == w->dot_line) {
            found = true;
            lines_before = lines;
            chars_before = chars + w->dot_offset;
            if (w->dot_offset < l->used) at_dot = l->at(w->dot_offset);
        }
        ++lines;
        chars += l->used + 1;
    }
    // The walk stops before the header line, so a dot resting there is never met; it counts as
    // being after all the text, and at_dot stays LINE_BREAK.
    if (!found) {
        lines_before = lines;
        chars_before = chars;
    }
    // An empty buffer has no characters, and the test avoids dividing by zero.
    int percent = chars > 0 ? static_cast<int>(100 * chars_before / chars) : 0;
    write_message("Line %D/%D Col %d/%d Char %D/%D (%d%%) char = 0x%x", lines_before + 1, lines + 1,
                  current_column(false), display_column(w->dot_line, w->dot_line->used), chars_before,
                  chars, percent, at_dot);
    return TRUE;
}

namespace {

// UTF-8 mode: the two characters trade places within their bytes, each changed byte
// recorded as a REPC record, and the dot stays between them (or at the line's end).
int transpose_utf8(Window* w) {
    std::string_view text = w->dot_line->view();
    size_t end = static_cast<size_t>(w->dot_offset);
    bool at_end = end == text.size();
    // At the end of the line the last two characters are swapped, so the split point steps back by
    // one character. If it is then 0, there is no left neighbour and nothing changes.
    if (at_end && end > 0) end = char_previous(text, end, true);
    if (end == 0) return FALSE;
    size_t right = end, left = char_previous(text, right, true);
    size_t after = char_next(text, right, true);
    // The swapped bytes are built as a copy because text views the line that replace_char
    // overwrites. With "a" before a three-byte character, left is 0, right 1 and after 4; the dot
    // ends at 3.
    std::string swapped(text.substr(right, after - right));
    swapped += text.substr(left, right - left);
    for (size_t i = 0; i < swapped.size(); ++i)
        if (w->dot_line->text()[left + i] != swapped[i])
            replace_char(static_cast<int32_t>(left + i), static_cast<unsigned char>(swapped[i]));
    // The line keeps its length, but character boundaries within the swapped span may have moved.
    line_snap_positions(w->dot_line);
    w->dot_offset = static_cast<int32_t>(at_end ? w->dot_line->used : left + (after - right));
    line_changed(WIN_EDITED);
    return TRUE;
}

}  // namespace

int cmd_transpose_characters(int, int) {
    if (in_view_mode()) return refuse_in_view_mode();
    Window* w = window_state.current_window;
    if (text_state.utf8) return transpose_utf8(w);
    int32_t saved = w->dot_offset;
    int32_t right = w->dot_offset;
    // On an empty line right becomes -1, which the next test refuses along with a dot at offset 0
    // or a line of one byte.
    if (right == w->dot_line->used) --right;
    if (right - 1 < 0) {
        w->dot_offset = saved;
        return FALSE;
    }
    unsigned char left_char = w->dot_line->at(right - 1);
    unsigned char right_char = w->dot_line->at(right);
    replace_char(right - 1, right_char);
    replace_char(right, left_char);
    w->dot_offset = saved;
    line_changed(WIN_EDITED);
    return TRUE;
}

int insert_character_copies(std::string_view bytes, int n) {
    if (bytes.empty() || n <= 0) return n < 0 ? FALSE : TRUE;
    constexpr size_t PIECE_BYTES = 65536;
    // A three-byte character gives 21845 copies per piece, 65535 bytes; the minimum of 1 keeps the
    // loop advancing when bytes is longer than a piece.
    int per_piece = static_cast<int>(std::max<size_t>(PIECE_BYTES / bytes.size(), 1));
    std::string piece;
    for (int done = 0; done < n;) {
        int count = std::min(per_piece, n - done);
        piece.clear();
        for (int i = 0; i < count; ++i) piece += bytes;
        if (int status = insert_string(piece); status != TRUE) return status;
        done += count;
        // Interrupts are looked for only between pieces, so a finished insertion is not reported
        // as aborted. Pieces already inserted are not taken out here.
        if (done < n && keyboard_interrupted()) return cmd_abort_command(FALSE, 1);
    }
    return TRUE;
}

int cmd_quote_character(int, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    // The key is read before the count is checked, so a zero or negative count still consumes it.
    int code = get_key();
    std::string text = core_state.key_text;  // the rest of a character of several bytes
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    if (text.size() > 1) return insert_character_copies(text, n);
    int c = key_to_char(code);
    // Function and mouse keys, and keys that are no single byte (Alt held), go in by name.
    if ((code & (KEY_SPEC | KEY_MOUSE)) || c < 0 || c > 0xFF) {
        std::string name = key_name(code);
        for (int done = 0; done < n; ++done) {
            if (done % INTERRUPT_STEPS == INTERRUPT_STEPS - 1 && keyboard_interrupted())
                return cmd_abort_command(FALSE, 1);
            if (int status = insert_string(name); status != TRUE) return status;
        }
        return TRUE;
    }
    return insert_chars(n, c);
}

int cmd_delete_next_character(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return cmd_delete_previous_character(f, negate_count(n));
    if (f) start_kill();
    return delete_chars(movement_bytes_forward(n), f != FALSE);
}

int cmd_delete_previous_character(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (n < 0) return cmd_delete_next_character(f, negate_count(n));
    if (f) start_kill();
    // Recorded before the move, while the dot is still where the command began.
    record_undo_char(UNDO_CPOS, 0, 0);
    int status = cmd_backward_character(f, n);
    if (status != TRUE) return status;
    // The byte count is taken after the move back, so it is measured from the new dot over the
    // characters just crossed.
    return delete_chars(movement_bytes_forward(n), f != FALSE);
}
