// The display update: reframing, rebuilding rows in the virtual image and writing
// only the differences to the terminal.
#include <algorithm>
#include <new>

#include "ground/status.h"
#include "ground/byte_cells.h"
#include "display/display.h"
#include "display/display_services.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Stored as the tracked row and column when the cursor's place is not known. On a terminal of
// fewer than 1000 rows it equals no clamped row, so move_physical_cursor sends the next move.
constexpr int TRACK_UNKNOWN = 1000;

// The smaller of the two heights, so that no row is used that either the terminal or the virtual
// image lacks. The message line, at row terminal().rows, is outside it.
int text_row_limit() {
    return std::min(terminal().rows, static_cast<int>(display_state.virtual_screen.size()));
}

bool row_in_use(int row) { return row >= 0 && row < text_row_limit(); }

// Keeps update_display from being re-entered (a resize seen by get_char inside
// the damaged-list diagnostic is handled after the update).
struct UpdateGuard {
    // The destructor clears the flag however the block is left, and update_display closes that
    // block before it looks at resize_pending.
    UpdateGuard() { display_state.in_update = true; }
    ~UpdateGuard() { display_state.in_update = false; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;
};

// Shows the text and waits for a key, so the message is seen before the update goes on.
void damaged_list(const char* text) {
    force_message(text);
    terminal().get_char();
}

// Draws a line on a row with its first `hidden` columns left of the screen. It starts
// at the checkpoint before them: every character before it ends in the hidden part,
// where nothing of it is drawn.
void put_line_from(int row, const Line* line, int hidden) {
    // Sets tab_base so that tabs stop at line columns, not screen columns; the callers set it back
    // to 0 after their erase. With 5000 columns hidden and a checkpoint at column 4096, writing
    // starts at virtual column -904 and the first 904 columns fall off the left edge.
    auto& ds = display_state;
    ds.tab_base = hidden;
    LinePoint from = line_point_before_column(line, hidden);
    virtual_move(row, static_cast<int>(from.column - hidden));
    virtual_put_line(line->view().substr(static_cast<size_t>(from.offset)));
}

// A window row rebuilt from a line (nullptr: after the end of the buffer).
void build_row(int row, const Window* w, const Line* line) {
    // With no line, or with one that ends inside the hidden columns, the write position is still
    // negative after the text. It is raised to 0 so that the erase blanks the row from its first
    // column.
    auto& ds = display_state;
    ds.tab_base = w->first_column;
    virtual_move(row, -w->first_column);
    if (line) put_line_from(row, line, w->first_column);
    if (ds.vt_column < 0) ds.vt_column = 0;
    virtual_erase_eol();
    ds.tab_base = 0;
}

void on_terminal_resize() {
    // During an update the images and windows are being walked, so only a flag is set here;
    // update_display calls this again once its guard is gone.
    if (display_state.in_update) {
        display_state.resize_pending = true;
        return;
    }
    // The repaint erases the message line: a prompt and its reply are written
    // again, with the cursor back in the reply when it was there.
    std::vector<Cell> shown = message_state.shown;
    // The message state is copied before the update because repaint_all erases the message. The
    // images grow before the windows are fitted and redrawn into them.
    int column = message_state.column;
    bool present = message_state.message_present;
    bool cursor_on_message_line = display_state.cursor_on_message_line;
    display_grow_images();
    window_fit_screen();
    display_state.screen_garbled = true;
    update_display(true);
    if (!popup_redraw()) message_restore(shown, column, present, cursor_on_message_line);
}

}  // namespace

// With $modeflag off, the row of the mode line holds one more line of text.
int window_rows(const Window* w) { return w->text_rows + (display_state.modeflag ? 0 : 1); }

// The row of the dot counted from the window's top, or -1 when the dot is not on show. The dot is
// tested before the header line, so a dot at the end of the buffer, which sits on the header, is
// found too.
int window_dot_row(const Window* w) {
    const Line* header = w->buffer->header_line;
    const Line* lp = w->top_line;
    int rows = window_rows(w);
    for (int i = 0; i < rows && lp; ++i) {
        if (lp == w->dot_line) return i;
        if (lp == header) break;
        lp = lp->next;
    }
    return -1;
}

// Opens the terminal and builds both images from nothing. If memory runs out both are emptied
// again, `opened` is not set and no resize handler is installed.
int display_open() {
    TerminalDriver& t = terminal();
    t.open();
    t.open_keyboard();
    t.set_reverse(FALSE);
    auto& ds = display_state;
    try {
        ds.virtual_screen.clear();
        ds.physical_screen.clear();
        ds.image_width = 0;
        display_grow_images();
    } catch (const std::bad_alloc&) {
        ds.virtual_screen.clear();
        ds.physical_screen.clear();
        return FALSE;  // start-up then ends with exit status 1
    }
    // No cell of these rows can be trusted to match the terminal, so update_row writes such a row
    // at full width without comparing, unless repaint_all blanks it first.
    for (VirtualRow& p : ds.physical_screen) p.row_flags = ROW_INVALID;
    ds.tracked_row = ds.tracked_column = TRACK_UNKNOWN;
    ds.screen_garbled = true;
    ds.opened = true;
    terminal_state.on_resize = on_terminal_resize;
    return TRUE;
}

void display_close() {
    if (!display_state.opened) return;
    TerminalDriver& t = terminal();
    {
        MessageFlushHold hold(true);  // the close writes it with the modes it ends
        erase_message();
    }
    // Row t.rows is the message line, below the text rows; the cursor is left there before the
    // driver closes.
    move_physical_cursor(t.rows, 0);
    t.close();
    t.close_keyboard();
    display_state.opened = false;
    terminal_state.on_resize = nullptr;
}

// The row may be as large as t.rows, the message line, while the column stops at the last one in
// use. No move is sent when the tracked position already matches, so code that moves the cursor by
// other means must update that position or forget it.
void move_physical_cursor(int row, int column) {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    row = std::clamp(row, 0, std::max(t.rows, 0));
    column = std::clamp(column, 0, std::max(t.columns - 1, 0));
    if (row == ds.tracked_row && column == ds.tracked_column) return;
    t.move_cursor(row, column);
    ds.tracked_row = row;
    ds.tracked_column = column;
    ds.cursor_on_message_line = row == t.rows;
}

void display_forget_cursor() { display_state.tracked_row = display_state.tracked_column = TRACK_UNKNOWN; }

// Chooses a new top line when the dot is off the window or WIN_REFRAME asks for it; otherwise the
// top stays. The work is to find i, the number of lines wanted above the dot, and then to walk
// back that far from the dot.
void reframe(Window* w) {
    auto& ds = display_state;
    int rows = window_rows(w);
    Line* header = w->buffer->header_line;
    if (!w->top_line) w->top_line = header;
    if (!(w->flags & WIN_REFRAME) && window_dot_row(w) >= 0) return;
    int i = w->reframe_row;
    // Smooth scrolling finds out on which side the dot left the window. Two walkers leave the top
    // line in turn, one step each, so the cost follows the distance to the dot and not the size of
    // the buffer. A dot below goes on the last row, one above on the first.
    if (ds.sscroll && !(w->flags & WIN_REFRAME)) {
        Line* forward = w->top_line;
        Line* backward = w->top_line;
        bool forward_stopped = forward == header;
        bool backward_stopped = false;
        while (!forward_stopped || !backward_stopped) {
            if (!forward_stopped) {
                forward = forward->next;
                // Tested before the header line, because a dot at the end of the buffer is on the
                // header.
                if (forward == w->dot_line) {
                    i = rows - 1;
                    break;
                }
                if (forward == header) {
                    forward_stopped = true;
                } else if (forward == w->top_line) {
                    // An intact list leads to the header before it comes round to the top line.
                    // Without this stop the walk would circle for ever.
                    damaged_list("%Damaged line list: the forward walk came back to the top line");
                    forward_stopped = true;
                }
            }
            if (!backward_stopped) {
                // The header line is not above the top: a dot at the end of the
                // buffer is below it, and the forward walker finds it there.
                backward = backward->prev;
                if (backward == header) {
                    backward_stopped = true;
                } else if (backward == w->dot_line) {
                    i = 0;
                    break;
                } else if (backward == w->top_line) {
                    damaged_list("%Damaged line list: the backward walk came back to the top line");
                    backward_stopped = true;
                }
            }
        }
    } else if (i > 0) {
        // A positive reframe_row counts rows from the top, starting at 1, a negative one counts
        // from the bottom, and 0 centres the dot. In a window of 24 rows, 1 gives i = 0, 30 gives
        // 23, -1 gives 23 and 0 gives 12.
        i = std::min(i - 1, rows - 1);
    } else if (i < 0) {
        i = std::max(i + rows, 0);
    } else {
        i = rows / 2;
    }
    if (i < 0) {
        damaged_list("%Damaged line list: negative reframe count");
        i = 0;
    }
    // The walk stops at the first line of the buffer, so the dot may end up higher than asked:
    // with the dot on the third line and i = 12, the top is the first line and the dot shows on
    // row 2.
    Line* lp = w->dot_line;
    while (i-- > 0 && lp->prev != header) lp = lp->prev;
    w->top_line = lp;
    // A new top moves every row, so the redraw flag makes update_display rebuild the whole window
    // even if it was marked only for an edit.
    w->flags |= WIN_REDRAW;
    w->flags &= ~WIN_REFRAME;
}

// The short way for an edit confined to the dot's line: one row is rebuilt and the others stay as
// they are. Nothing is done when the dot is outside the window.
void update_dot_line(Window* w) {
    auto& ds = display_state;
    int offset = window_dot_row(w);
    if (offset < 0) return;
    int row = w->top_row + offset;
    if (!row_in_use(row)) return;
    VirtualRow& v = ds.virtual_screen[row];
    // The flag only puts the row up for comparison; update_row writes nothing if its cells,
    // colours and highlight match what is shown.
    v.row_flags |= ROW_CHANGED;
    put_line_from(row, w->dot_line, w->first_column);
    v.wanted_foreground = w->foreground;
    v.wanted_background = w->background;
    virtual_erase_eol();
    ds.tab_base = 0;
}

void update_window_rows(Window* w) {
    auto& ds = display_state;
    const Line* header = w->buffer->header_line;
    const Line* line = w->top_line;
    int rows = window_rows(w);
    for (int k = 0; k < rows; ++k) {
        int row = w->top_row + k;
        if (!row_in_use(row)) break;
        VirtualRow& v = ds.virtual_screen[row];
        v.row_flags |= ROW_CHANGED;
        // The old highlight is dropped with the old text. compute_highlight runs later in the
        // update and sets it again, for the current window only.
        v.highlight_start = 999;
        v.highlight_end = 0;
        // Once the header line is reached `line` stays on it, so the rows below the end of the
        // buffer are built blank.
        bool text = line && line != header;
        build_row(row, w, text ? line : nullptr);
        if (text) line = line->next;
        v.wanted_foreground = w->foreground;
        v.wanted_background = w->background;
    }
}

void update_extended_line() {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    Window* w = window_state.current_window;
    int scroll = std::max(t.scroll_size, 1);
    // The base moves in steps of scroll_size, so the row does not shift at every cursor move. With
    // 80 columns, scroll 64 and margin 8, cursor columns 80 to 143 all give base 73 and show at
    // screen columns 7 to 70; column 144 gives base 137 and shows at 7 again.
    ds.extended_base = ds.cursor_column - ((ds.cursor_column - t.columns) % scroll + t.margin) + 1;
    if (!row_in_use(ds.cursor_row)) return;
    put_line_from(ds.cursor_row, w->dot_line, w->first_column + ds.extended_base);
    virtual_erase_eol();
    ds.tab_base = 0;
    virtual_left_marker(ds.cursor_row);
}

// Works out the dot's row and column and shifts the window or the dot's row sideways when the
// column is out of sight. It runs after the windows are built, so a shift here sets flags that
// make update_display build the current window a second time.
void update_cursor_position() {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    Window* w = window_state.current_window;
    // Back to 0 at each update, so subtracting it from the cursor column is right whether or not
    // the row gets extended.
    ds.extended_base = 0;
    int offset = window_dot_row(w);
    if (offset < 0) {
        // The dot left the window without a flag saying so: reframe now.
        reframe(w);
        offset = std::max(window_dot_row(w), 0);
    }
    ds.cursor_row = w->top_row + offset;
    ds.cursor_column = display_column(w->dot_line, w->dot_offset) - w->first_column;
    ds.cursor_extra = 0;
    if (text_state.utf8 && w->dot_offset < w->dot_line->used) {
        TextChar ch = text_char_at(w->dot_line->view(), static_cast<size_t>(w->dot_offset), true);
        if (ch.sequence && char_width(ch.code) == 2) ds.cursor_extra = 1;
    }
    int jump = std::clamp(ds.hjump, 1, std::max(t.columns - 1, 1));
    // The dot is left of the window. Whole jumps are taken back while first_column has them: at
    // column -5 with jump 4 and first_column 12, two jumps give column 3 and first_column 4. When
    // less than a jump is left, first_column goes to 0. The sum of the two, the line column, never
    // changes.
    while (ds.cursor_column < 0) {
        int steps = (-ds.cursor_column + jump - 1) / jump;
        int available = w->first_column / jump;
        int taken = std::min(steps, available);
        if (taken > 0) {
            ds.cursor_column += taken * jump;
            w->first_column -= taken * jump;
        } else {
            ds.cursor_column += w->first_column;
            w->first_column = 0;
        }
        w->flags |= WIN_REDRAW | WIN_MODELINE;
    }
    if (ds.hscroll) {
        // The last screen column is kept free of the cursor, and a wide glyph must fit before it.
        // With 80 columns and jump 10, a cursor at 85 takes (85 - 79) / 10 + 1 = 1 jump and lands
        // on 75.
        if (ds.cursor_column + ds.cursor_extra >= t.columns - 1) {
            int steps = (ds.cursor_column + ds.cursor_extra - (t.columns - 1)) / jump + 1;
            ds.cursor_column -= steps * jump;
            w->first_column += steps * jump;
            w->flags |= WIN_REDRAW | WIN_MODELINE;
        }
    } else if (ds.cursor_column + ds.cursor_extra >= t.columns - 1) {
        if (row_in_use(ds.cursor_row))
            ds.virtual_screen[ds.cursor_row].row_flags |= ROW_CHANGED | ROW_EXTENDED;
        // With $hscroll off the window stays put and only the dot's row is shifted; ROW_EXTENDED
        // lets restore_extended_rows find it later.
        update_extended_line();
    }
}

// Puts back rows that were shifted for an earlier cursor position. Each window is first searched
// for such a row, so the usual update does not walk its lines.
void restore_extended_rows() {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    for (Window* w = window_list(); w; w = w->next) {
        int rows = window_rows(w);
        bool any = false;
        for (int k = 0; k < rows && !any; ++k)
            any = row_in_use(w->top_row + k) &&
                  (ds.virtual_screen[w->top_row + k].row_flags & ROW_EXTENDED);
        if (!any) continue;
        const Line* header = w->buffer->header_line;
        const Line* line = w->top_line;
        for (int k = 0; k < rows; ++k) {
            int row = w->top_row + k;
            if (!row_in_use(row)) break;
            VirtualRow& v = ds.virtual_screen[row];
            bool text = line && line != header;
            // The row the cursor is on stays shifted while its column is still too far right;
            // update_cursor_position has just built it.
            bool keep = w == window_state.current_window && row == ds.cursor_row &&
                        ds.cursor_column + ds.cursor_extra >= t.columns - 1;
            if ((v.row_flags & ROW_EXTENDED) && !keep) {
                build_row(row, w, text ? line : nullptr);
                v.row_flags &= ~ROW_EXTENDED;
                v.row_flags |= ROW_CHANGED;
            }
            if (text) line = line->next;
        }
    }
}

// Highlights the text between marks h and h + 1 of the current window, h being $hilight. The limit
// of 14 keeps h + 1 at 15 or below. Mark rows are counted from the top line: the line above it is
// row -1, and a row at or past the window's height is below it.
void compute_highlight() {
    auto& ds = display_state;
    Window* w = window_state.current_window;
    int h = ds.hilight;
    if (h < 0 || h > 14 || !w->mark_line[h] || !w->mark_line[h + 1]) return;
    const Line* header = w->buffer->header_line;
    const Line* target[2] = {w->mark_line[h], w->mark_line[h + 1]};
    int mark_row[2] = {0, 0};
    bool found[2] = {false, false};
    // Both walkers run at the same pace; the forward one passes the header line
    // (a mark may sit there, at the end of the buffer) and the backward one stops
    // on it. A mark met by neither is not in the buffer: nothing is highlighted.
    const Line* forward = w->top_line;
    const Line* backward = w->top_line;
    bool forward_done = false, backward_done = false;
    // Step n compares the forward walker with row n and the backward one with row -(n + 1). The
    // search ends when both marks are met or both walkers have reached the header.
    for (int step = 0; !(found[0] && found[1]) && !(forward_done && backward_done); ++step) {
        if (!forward_done) {
            for (int m = 0; m < 2; ++m)
                if (!found[m] && forward == target[m]) {
                    found[m] = true;
                    mark_row[m] = step;
                }
            if (forward == header) forward_done = true;
            else forward = forward->next;
        }
        if (!backward_done) {
            backward = backward->prev;
            if (backward == header) {
                backward_done = true;
            } else {
                for (int m = 0; m < 2; ++m)
                    if (!found[m] && backward == target[m]) {
                        found[m] = true;
                        mark_row[m] = -(step + 1);
                    }
            }
        }
    }
    if (!found[0] || !found[1]) return;
    int rows = window_rows(w);
    if ((mark_row[0] < 0 && mark_row[1] < 0) || (mark_row[0] >= rows && mark_row[1] >= rows)) return;
    int mark_column[2] = {display_column(target[0], w->mark_offset[h]),
                          display_column(target[1], w->mark_offset[h + 1])};
    int first = 0, second = 1;
    // The marks may have been set in either order, so they are sorted by row, then by column on
    // the same row.
    if (mark_row[1] < mark_row[0] || (mark_row[1] == mark_row[0] && mark_column[1] < mark_column[0]))
        std::swap(first, second);
    const Line* line = w->top_line;
    for (int k = 0; k < rows; ++k) {
        int row = w->top_row + k;
        if (!row_in_use(row)) break;
        VirtualRow& v = ds.virtual_screen[row];
        int old_start = v.highlight_start, old_end = v.highlight_end;
        // With marks at row 2 column 5 and row 4 column 3, row 2 is lit from 5 to its end, row 3
        // whole and row 4 up to but not including column 3.
        if (k >= mark_row[first] && k <= mark_row[second]) {
            int start = 0;
            int end = line == header ? 0 : display_column(line, line->used);
            if (k == mark_row[first]) start = mark_column[first];
            if (k == mark_row[second]) end = mark_column[second];
            // Mark columns belong to the line, highlight columns to the screen, so the hidden
            // columns are taken off. The results may be negative or past the right edge;
            // update_row clips them.
            int shift = w->first_column + ((v.row_flags & ROW_EXTENDED) ? ds.extended_base : 0);
            v.highlight_start = start - shift;
            v.highlight_end = end - shift;
        } else {
            v.highlight_start = 999;
            v.highlight_end = 0;
        }
        // A row whose text did not change still shows its new highlight now.
        if (v.highlight_start != old_start || v.highlight_end != old_end) v.row_flags |= ROW_CHANGED;
        if (line != header) line = line->next;
    }
    // update_display has already cleared the flags, so this one is for the next update: the window
    // is built again in full and its highlight worked out afresh.
    w->flags |= WIN_REDRAW;
}

// Erases the terminal and makes the physical image blank to match, so the update_physical that
// follows compares against a known screen. Rows whose wanted colours differ from the global ones
// are then written at full width.
void repaint_all() {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    int limit = text_row_limit();
    for (int row = 0; row < limit; ++row) {
        VirtualRow& v = ds.virtual_screen[row];
        v.row_flags |= ROW_CHANGED;
        v.shown_foreground = terminal_state.global_foreground;
        v.shown_background = terminal_state.global_background;
        VirtualRow& p = ds.physical_screen[row];
        std::fill(p.text.begin(), p.text.end(), U' ');
        p.highlight_start = 999;
        p.highlight_end = 0;
        p.row_flags &= ~ROW_INVALID;
    }
    t.set_reverse(FALSE);
    // Set before the erase, since a terminal may fill the erased area with the colours then in
    // force.
    t.set_foreground(terminal_state.global_foreground);
    t.set_background(terminal_state.global_background);
    move_physical_cursor(0, 0);
    t.erase_to_eop();
    display_forget_cursor();
    ds.screen_garbled = false;
    message_state.message_present = false;
    erase_message();
}

// Writes the part of a row that differs from the physical image, and copies each cell there as it
// goes out. The part is first narrowed to the cells that differ, then widened for colours,
// highlight and wide glyphs.
void update_row(int row) {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    VirtualRow& v = ds.virtual_screen[row];
    VirtualRow& p = ds.physical_screen[row];
    int columns = t.columns;
    const std::vector<char32_t>& vt = v.text;
    std::vector<char32_t>& pt = p.text;
    const char32_t blank = ' ';
    bool invalid = p.row_flags & ROW_INVALID;
    int start = 0, end = columns;
    if (!invalid) {
        while (start < columns && same_cell(v, p, start)) ++start;
        while (end > start && same_cell(v, p, end - 1)) --end;
    }
    // Colours apply to the row as a whole, so a change of either rewrites all its columns.
    if (v.wanted_foreground != v.shown_foreground || v.wanted_background != v.shown_background) {
        v.shown_foreground = v.wanted_foreground;
        v.shown_background = v.wanted_background;
        start = 0;
        end = columns;
    }
    if (ds.colour_foreground != v.shown_foreground) {
        t.set_foreground(v.shown_foreground);
        ds.colour_foreground = v.shown_foreground;
    }
    if (ds.colour_background != v.shown_background) {
        t.set_background(v.shown_background);
        ds.colour_background = v.shown_background;
    }
    // Covers both the old and the new highlight, so that cells leaving it are rewritten too. The
    // values for none, 999 and 0, drop out by themselves: from none to columns 5 to 9, low is 5
    // and high is 9.
    if (p.highlight_start != v.highlight_start || p.highlight_end != v.highlight_end) {
        int low = std::max(std::min(p.highlight_start, v.highlight_start), 0);
        int high = std::min(std::max(p.highlight_end, v.highlight_end), columns);
        // When no text differs, start and end both sit at the right edge, and merging with them
        // would stretch the write to the end of the row.
        if (start >= end) {
            start = low;
            end = high;
        } else {
            start = std::min(start, low);
            end = std::max(end, high);
        }
        p.highlight_start = v.highlight_start;
        p.highlight_end = v.highlight_end;
    }
    if (!invalid && start >= end) {
        v.row_flags &= ~ROW_CHANGED;
        return;
    }
    // A wide glyph is written whole: the changed part takes in both of its halves.
    while (start > 0 && start < columns && (vt[start] == WIDE_RIGHT || pt[start] == WIDE_RIGHT)) --start;
    while (end < columns && (vt[end] == WIDE_RIGHT || pt[end] == WIDE_RIGHT)) ++end;
    // Taken after the highlight may have widened the changed part: an erase from
    // inside it must not wipe text kept after its end.
    bool nonblank_tail = invalid;
    // An erase clears to the end of the row, so one non-blank cell after the changed part rules it
    // out. An invalid row counts as having one and is written cell by cell.
    for (int c = end; c < columns && !nonblank_tail; ++c) nonblank_tail = vt[c] != blank;
    int hs = v.highlight_start, he = v.highlight_end;
    auto lit = [&](int column) { return hs <= column && column < he; };
    int stop = end;
    if (!nonblank_tail && terminal_state.eol_erase_available) {
        int s = end;
        while (s > start && vt[s - 1] == blank) --s;
        // Highlighted blanks are written, never erased: an erase paints the rest
        // of the terminal row, past the columns in use, in one reverse state.
        if (hs < end && he > s) s = std::max(s, he);
        // An erase is used only when it saves more than three cells. It also makes the cursor's
        // place unknown, which costs a move later.
        if (end - s > 3) stop = s;
    }
    move_physical_cursor(row, start);
    bool reverse = false;
    for (int column = start; column < stop; ++column) {
        bool on = lit(column);
        if (on != reverse) {
            t.set_reverse(on);
            reverse = on;
        }
        char32_t cell = vt[column];
        // The right half of a wide glyph came with its left half.
        if (cell != WIDE_RIGHT) {
            t.put_char(static_cast<int>(cell_glyph(cell)));
            if (cell & CELL_MARKED)
                for (char32_t mark : v.marks[static_cast<size_t>(column)])
                    if (mark) t.put_char(static_cast<int>(mark));
        }
        // Counts the right half of a wide glyph as well, as the glyph took two columns. After the
        // last column the value equals t.columns, which no clamped column can match, so the next
        // move is sent.
        ++ds.tracked_column;
        copy_cell(v, p, static_cast<size_t>(column));
    }
    if (stop < end) {
        // `stop` lies outside the highlight, so this turns reverse video off before the erase when
        // the last written cell was lit.
        bool on = lit(stop);
        if (on != reverse) {
            t.set_reverse(on);
            reverse = on;
        }
        t.erase_to_eol();
        display_forget_cursor();
        // Filled to the last column, not just to `end`, because the erase reaches that far.
        std::fill(pt.begin() + stop, pt.begin() + columns, blank);
    }
    p.row_flags &= ~ROW_INVALID;
    v.row_flags &= ~ROW_CHANGED;
    if (reverse) t.set_reverse(FALSE);
}

void update_physical(bool force) {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    if (!ds.opened) return;
    display_grow_images();
    // Colours may have been changed since the last update, so the first row written sends its own.
    ds.colour_foreground = ds.colour_background = -1;
    int limit = text_row_limit();
    for (int row = 0; row < limit; ++row) {
        if (!(ds.virtual_screen[row].row_flags & ROW_CHANGED)) continue;
        // Waiting keys stop the drawing between rows. The rows not reached keep ROW_CHANGED, so a
        // later update writes them.
        if (!force && t.type_ahead()) break;
        update_row(row);
    }
}

// Builds the changed windows in the virtual image, settles the cursor and highlight, then writes
// the differences. An update skipped for waiting keys or a playing macro loses nothing, as the
// window flags stay set for the next one.
int update_display(bool force) {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    if (!ds.opened || ds.in_update) return TRUE;
    if (!force && (t.type_ahead() || display_services.keys_replaying())) return TRUE;
    Window* current = window_state.current_window;
    if (!window_list() || !current || !current->buffer) return TRUE;
    {
        UpdateGuard guard;
        display_grow_images();
        for (Window* w = window_list(); w; w = w->next) {
            if (w->flags == 0) continue;
            reframe(w);
            // An edit alone rebuilds the dot's row, a bare cursor move rebuilds none, and anything
            // else rebuilds every row. This is tested after reframe, which may have added
            // WIN_REDRAW.
            if ((w->flags & ~WIN_MODELINE) == WIN_EDITED)
                update_dot_line(w);
            else if (w->flags & ~WIN_MOVED)
                update_window_rows(w);
            if (w->flags & WIN_MODELINE) update_mode_line(w);
            w->flags = 0;
            w->reframe_row = 0;
        }
        update_cursor_position();
        // Set when update_cursor_position scrolled the window sideways or reframed it, after its
        // rows had been built in the loop above.
        if (current->flags & WIN_REDRAW) {
            update_window_rows(current);
            // The rebuild covered the extended dot row: extend it again.
            if (!ds.hscroll && ds.cursor_column + ds.cursor_extra >= t.columns - 1) update_extended_line();
        }
        if (current->flags & WIN_MODELINE) update_mode_line(current);
        current->flags = 0;
        // Must follow every rebuild of window rows, since that clears the highlight, and come
        // before the rows are written.
        compute_highlight();
        restore_extended_rows();
        if (ds.screen_garbled) {
            if (display_services.repaint_suppressed())
                ds.screen_garbled = false;
            else
                repaint_all();
        }
        update_physical(force);
        move_physical_cursor(ds.cursor_row, ds.cursor_column - ds.extended_base);
        t.flush();
    }
    // Runs outside the guard's block; with in_update still set, the handler would only raise the
    // flag again. The flag is cleared first so that a resize during the nested update is not lost.
    if (ds.resize_pending) {
        ds.resize_pending = false;
        on_terminal_resize();
    }
    return TRUE;
}

int cmd_update_screen(int, int) {
    update_display(true);
    return TRUE;
}
