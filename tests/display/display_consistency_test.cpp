// Random sequences of window commands, resizes, screen switches, settings and
// typing: after each update the windows still tile the screen, nothing is written
// outside the terminal, and what the minimal-output update left on the terminal
// equals a full repaint of the same state.
#include <cstdlib>
#include <string>
#include <vector>

#include "ground/utf8.h"
#include "ground/char_width.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/screen.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Replays seeded random window commands against the in-memory terminal and checks the display
// after each one. run_random_sequences puts the two checked functions in front of the terminal's
// own, which these pointers keep, then lets random_step change the state, updates, and tests the
// write count and the window layout. On about a third of the steps it also compares
// terminal_picture before and after a forced repaint. TearDown puts the real functions back when a
// failed assertion leaves the loop early.
int (*real_put_char)(int) = nullptr;
int (*real_move_cursor)(int, int) = nullptr;
int writes_outside = 0;

int checked_move_cursor(int row, int column) {
    // The limits are those of the whole terminal, message line included, so writing a message is
    // not counted as outside. A bad position is still passed on; the assertion on writes_outside
    // reports it later with seed, step and op.
    if (row < 0 || row >= memory_terminal.rows || column < 0 || column >= memory_terminal.columns) ++writes_outside;
    return real_move_cursor(row, column);
}

int checked_put_char(int c) {
    // A zero-width character joins the cell before the cursor, which may be the last.
    bool joins = c >= 0x300 && char_width(static_cast<char32_t>(c)) == 0;
    // After a glyph in the last of 80 columns the cursor column is 80. A combining mark such as
    // U+0301 may still be written there, while an ordinary character at 80 counts as outside.
    if (memory_terminal.cursor_row >= memory_terminal.rows ||
        memory_terminal.cursor_column >= memory_terminal.columns + (joins ? 1 : 0))
        ++writes_outside;
    return real_put_char(c);
}

// The text rows in use: characters and reverse video.
std::string terminal_picture() {
    std::string out;
    // Both sizes bound the loops because the screen may be set smaller than the terminal.
    // terminal().rows leaves out the message line, so messages do not affect the comparison.
    for (int r = 0; r < terminal().rows && r < memory_terminal.rows; ++r) {
        for (int c = 0; c < terminal().columns && c < memory_terminal.columns; ++c) {
            const MemoryCell& m = memory_terminal.cells[r][c];
            // The right half of a wide glyph gets its own sign, so a half left behind or lost
            // differs from a blank cell.
            utf8_append(out, m.ch == MEMORY_RIGHT_HALF ? U'>' : m.ch);
            for (char32_t mark : m.marks)
                if (mark) utf8_append(out, mark);
            out += m.reverse ? 'R' : '.';
        }
        out += '\n';
    }
    return out;
}

Window* cw() { return window_state.current_window; }

class DisplayConsistencyTest : public EditorFixture {
protected:
    // An ASSERT returns from run_random_sequences with the checking functions still installed.
    // After a complete run this only stores the same pointers again; if nothing was saved, the
    // null tests skip it.
    void TearDown() override {
        if (real_put_char) terminal().put_char = real_put_char;
        if (real_move_cursor) terminal().move_cursor = real_move_cursor;
        real_put_char = nullptr;
        real_move_cursor = nullptr;
    }

    // Results of the commands are ignored: a refused command is a valid step too, and the checks
    // must hold after it.
    void random_step(int op, int n, bool f) {
        switch (op) {
        case 0: cmd_split_current_window(f, n); break;
        case 1: cmd_delete_window(f, n); break;
        // Only one draw in four goes through, so layouts with several windows last long enough to
        // be exercised.
        case 2: if (std::rand() % 4 == 0) cmd_delete_other_windows(f, n); break;
        case 3: cmd_grow_window(f, n); break;
        case 4: cmd_shrink_window(f, n); break;
        case 5: cmd_next_window(f, n); break;
        case 6: cmd_previous_window(f, n); break;
        case 7: cmd_move_window_up(f, n); break;
        case 8: cmd_move_window_down(f, n); break;
        // Gives 2 to 51 rows and 10 to 159 columns, message line included.
        case 9: memory_terminal_resize(2 + std::rand() % 50, 10 + std::rand() % 150); break;
        // Sizes within the terminal: larger ones lay out rows it does not have.
        case 10: cmd_change_screen_size(TRUE, std::rand() % (memory_terminal.rows + 1)); break;
        case 11: cmd_change_screen_width(TRUE, std::rand() % (memory_terminal.columns + 1)); break;
        case 12: cmd_redraw_display(f, n); break;
        case 13: cmd_clear_and_redraw(f, n); break;
        case 14:
            display_state.modeflag = !display_state.modeflag;
            flag_all_windows();
            break;
        case 15: display_state.hscroll = !display_state.hscroll; break;
        case 16: display_state.sscroll = !display_state.sscroll; break;
        case 17: {
            Line* header = text_state.current_buffer->header_line;
            Line* lp = header;
            // The lines form a ring through the header. With 200 lines, 0 or 201 steps end on the
            // header, the empty end of the buffer, and 205 steps wrap round to the fourth line.
            for (int k = std::rand() % 210; k > 0; --k) lp = lp->next;
            cw()->dot_line = lp;
            // The header holds no text, so its only offset is 0. On other lines the + 1 admits the
            // position after the last character.
            cw()->dot_offset = lp == header ? 0 : std::rand() % (lp->used + 1);
            cw()->flags |= WIN_MOVED;
            break;
        }
        case 18: {
            // Picks mark 10 or 11, the two ends of the highlight. No window flag is raised here,
            // so the update has to notice moved marks by itself.
            int m = 10 + std::rand() % 2;
            cw()->mark_line[m] = cw()->dot_line;
            cw()->mark_offset[m] = cw()->dot_offset;
            break;
        }
        case 19: cmd_resize_window(f, n); break;
        case 20: display_state.hjump = std::rand() % 100; break;
        case 21: cmd_scroll_next_down(f, n); break;
        case 22:
        case 23: {
            static const char* keys[] = {"\"a\"", "RET", "^D", "^K", "^Y", "^N", "^P", "^E", "^A", "^V",
                                         "^Z", "M-<", "M->", "TAB", "DEL", "\"\\x01\"", "\"\\xc3\"", "^O", "^T"};
            // Two case numbers lead here, which makes typing twice as likely as the other steps.
            // The keys include a control character and 0xC3, a UTF-8 lead byte without its
            // continuation.
            type_keys(keys[std::rand() % (sizeof keys / sizeof *keys)]);
            break;
        }
        case 24: {
            static const char* names[] = {"ONE", "TWO", "THREE"};
            const char* name = names[std::rand() % 3];
            Screen* screen = find_screen(name);
            // Screens are created on first use and found again later, so a sequence switches among
            // at most these three and returns to layouts made under an earlier terminal size.
            if (!screen) screen = make_screen(name, text_state.current_buffer);
            switch_screen(screen, false);
            break;
        }
        case 25:
            display_state.disphigh = !display_state.disphigh;
            flag_all_windows();
            break;
        }
    }


    void run_random_sequences(const std::vector<std::string>& args, int seeds, std::string (*line)(int)) {
    for (int seed = 1; seed <= seeds; ++seed) {
        start(args, 24, 80);
        std::string text;
        for (int i = 1; i <= 200; ++i) text += line(i) + "\n";
        set_current_text(text);
        update_display(true);
        // Saved before the checking functions go in. They must be put back at the end of each
        // seed, or the next one could save a checking function as the real one and make it call
        // itself.
        real_put_char = terminal().put_char;
        real_move_cursor = terminal().move_cursor;
        terminal().put_char = checked_put_char;
        terminal().move_cursor = checked_move_cursor;
        // Seeding after the setup makes the steps depend on the seed alone, so a reported seed and
        // step can be replayed.
        std::srand(static_cast<unsigned>(seed));
        for (int step = 0; step < 400; ++step) {
            int op = std::rand() % 26;
            // Ranges from -10 to 19, so commands also see zero and negative arguments.
            int n = std::rand() % 30 - 10;
            bool f = std::rand() % 2;
            // Cleared before the step, not just before the update, because a command or a resize
            // may write to the terminal itself.
            writes_outside = 0;
            random_step(op, n, f);
            update_display(std::rand() % 2);
            ASSERT_EQ(writes_outside, 0) << "seed " << seed << " step " << step << " op " << op;
            int row = 0;
            for (Window* w = window_list(); w; w = w->next) {
                ASSERT_EQ(w->top_row, row) << "seed " << seed << " step " << step;
                ASSERT_GE(w->text_rows, 0) << "seed " << seed << " step " << step;
                // The 1 is the mode line's row, which the layout counts even while modeflag is
                // off. On 24 rows, windows of 10 and 11 text rows give 0 + 10 + 1 = 11, then 11 +
                // 11 + 1 = 23, which is terminal().rows.
                row = w->top_row + w->text_rows + 1;
            }
            ASSERT_EQ(row, terminal().rows) << "seed " << seed << " step " << step;
            // Skipping two steps in three lets several partial updates build on each other before
            // a repaint wipes out their traces.
            if (std::rand() % 3 != 0) continue;
            update_display(true);
            std::string incremental = terminal_picture();
            int cursor_row = memory_terminal.cursor_row, cursor_column = memory_terminal.cursor_column;
            // Marks the terminal contents as unreliable, so the next update paints everything from
            // unchanged state. Any difference then comes from the incremental updates.
            display_state.screen_garbled = true;
            update_display(true);
            ASSERT_EQ(incremental, terminal_picture()) << "seed " << seed << " step " << step << " op " << op;
            ASSERT_EQ(cursor_row, memory_terminal.cursor_row) << "seed " << seed << " step " << step;
            ASSERT_EQ(cursor_column, memory_terminal.cursor_column) << "seed " << seed << " step " << step;
        }
        terminal().put_char = real_put_char;
        terminal().move_cursor = real_move_cursor;
    }
    }
};

TEST_F(DisplayConsistencyTest, RandomSequencesMatchAFullRepaint) {
    run_random_sequences({}, 60, [](int i) {
        std::string text = "line " + std::to_string(i);
        if (i % 7 == 0) text += std::string(150, 'x');
        if (i % 5 == 0) text += "\tt\x01\xc1";
        return text;
    });
}

// Wide glyphs move by one column, are cut, scrolled off and overwritten by halves.
TEST_F(DisplayConsistencyTest, RandomSequencesOverUtf8TextMatchAFullRepaint) {
    run_random_sequences({"--utf8"}, 30, [](int i) {
        static const char* pieces[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xCE\xB1", "e\xCC\x81",
                                       "\xF0\x9F\x98\x80", "\xE9", "\x80", "x", " ", "\t"};
        // Zero to two leading letters shift the wide glyphs between even and odd columns, so the
        // right edge cuts some of them in half.
        std::string text = std::string(static_cast<size_t>(i % 3), 'a');
        // Builds 20 to 140 pieces in a fixed mix that depends only on i. For i = 1 the first
        // indexes are 7, then 7 + 1 * 4 = 11, taken as 1.
        for (int k = 0; k < 20 + (i % 9) * 15; ++k) text += pieces[(i * 7 + k * (k % 5 + 3)) % 10];
        return text;
    });
}

}  // namespace
