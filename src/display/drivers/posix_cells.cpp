// The POSIX terminal driver's cell store: the cells the editor wrote and the cells
// the terminal shows, and the flush that writes only the differences, in one write().
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ground/status.h"
#include "ground/char_width.h"
#include "display/drivers/key_decoder.h"
#include "display/drivers/posix_terminal_parts.h"
#include "display/drivers/terminal.h"
#include "display/drivers/terminal_modes.h"
#include "display/drivers/terminal_output.h"
#include "display/drivers/terminfo.h"

namespace posix_terminal_parts {

// --- sizes and the cell images ---

// The terminal's size now (24x80 when it does not say).
void read_size(int& height, int& width) {
    winsize ws{};
    int h = 0, w = 0;
    if (ioctl(pt.setup.output_fd, TIOCGWINSZ, &ws) == 0 || ioctl(pt.setup.input_fd, TIOCGWINSZ, &ws) == 0) {
        h = ws.ws_row;
        w = ws.ws_col;
    }
    if (h <= 0)
        if (const char* e = std::getenv("LINES")) h = std::atoi(e);
    if (w <= 0)
        if (const char* e = std::getenv("COLUMNS")) w = std::atoi(e);
    height = h > 0 ? h : 24;
    width = w > 0 ? w : 80;
}

void query_size() { read_size(pt.height, pt.width); }

// Gives the editor the terminal's size and fits both images to it.
void take_size() {
    int rows = std::clamp(pt.height, MIN_TERMINAL_ROWS, MAX_TERMINAL_ROWS);
    int columns = std::clamp(pt.width, MIN_TERMINAL_COLUMNS, MAX_TERMINAL_COLUMNS);
    TerminalDriver& d = terminal();
    d.rows = rows - 1;
    d.columns = columns;
    // The screen-size commands may use the whole terminal but never more, so
    // nothing is laid out below or right of what the terminal shows.
    d.max_rows = rows - 1;
    d.max_columns = columns;
    if (rows != pt.image_rows || columns != pt.image_columns) {
        std::vector<Cell> image(static_cast<size_t>(rows) * columns);
        std::vector<CellMarks> marks(pt.image_marks.empty() ? 0 : image.size());
        for (int r = 0; r < std::min(rows, pt.image_rows); ++r)
            for (int c = 0; c < std::min(columns, pt.image_columns); ++c) {
                size_t to = static_cast<size_t>(r) * columns + c, from = static_cast<size_t>(r) * pt.image_columns + c;
                image[to] = pt.image[from];
                if (image[to].marked) marks[to] = pt.image_marks[from];
            }
        pt.image = std::move(image);
        pt.image_marks = std::move(marks);
        pt.shown.assign(pt.image.size(), Cell{});
        pt.shown_marks.clear();
        pt.image_rows = rows;
        pt.image_columns = columns;
    }
    pt.row_dirty.assign(static_cast<size_t>(rows), 1);
    pt.shown_valid = false;
}

Cell current_cell(char32_t ch) {
    // Asked for every cell written: worked out again only when the colours change.
    if (pt.foreground != pt.colours_of[0] || pt.background != pt.colours_of[1]) {
        pt.colours = terminal_cell_colours(pt.foreground, pt.background, pt.linux_console, pt.setup.no_color);
        pt.colours_of = {pt.foreground, pt.background};
    }
    Cell cell;
    cell.ch = ch;
    cell.colours = pt.colours;
    cell.reverse = pt.reverse;
    return cell;
}

const CellMarks& marks_in(const std::vector<CellMarks>& marks, size_t at) {
    return at < marks.size() ? marks[at] : NO_MARKS;
}

// Keeps a marked cell's marks at `at` of an image's marks.
void keep_marks(std::vector<CellMarks>& marks, size_t cells, size_t at, const CellMarks& m) {
    if (marks.empty()) marks.resize(cells);
    marks[at] = m;
}

// The image's cell at `at` (want) is what the terminal shows there (have).
bool shown_as_written(const Cell& want, const Cell& have, size_t at) {
    return want == have && (!want.marked || marks_in(pt.image_marks, at) == marks_in(pt.shown_marks, at));
}

// Stores a cell in the image; a marked one (cell.marked) with its marks.
void store(int row, int column, const Cell& cell, const CellMarks& marks = NO_MARKS) {
    if (row < 0 || row >= pt.image_rows || column < 0 || column >= pt.image_columns) return;
    size_t at = static_cast<size_t>(row) * pt.image_columns + column;
    Cell* line = &pt.image[static_cast<size_t>(row) * pt.image_columns];
    Cell& target = line[column];
    if (target == cell && (!cell.marked || marks_in(pt.image_marks, at) == marks)) return;
    // Writing over one half of a wide glyph blanks its other half, as a terminal does.
    Cell blank = cell;
    blank.ch = ' ';
    blank.marked = false;
    if (cell.ch != RIGHT_HALF && target.ch == RIGHT_HALF && column > 0) line[column - 1] = blank;
    bool wide = cell.ch >= 0x300 && cell.ch < RIGHT_HALF && char_width(cell.ch) == 2;
    if (!wide && column + 1 < pt.image_columns && line[column + 1].ch == RIGHT_HALF) line[column + 1] = blank;
    target = cell;
    if (cell.marked) keep_marks(pt.image_marks, pt.image.size(), at, marks);
    pt.row_dirty[row] = 1;
}

// --- output composition ---

void append_number(std::string& out, int n) { out += std::to_string(n); }

std::string cursor_sequence(int row, int column) {
    std::string s = "\x1b[";
    if (row > 0 || column > 0) append_number(s, row + 1);
    if (column > 0) {
        s += ';';
        append_number(s, column + 1);
    }
    s += 'H';
    return s;
}

std::string relative_sequence(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
}

void move_to(std::string& out, int row, int column) {
    if (pt.cursor_row == row && pt.cursor_column == column) return;
    std::string best = cursor_sequence(row, column);
    if (pt.cursor_row >= 0 && pt.cursor_column >= 0) {
        std::string rel;
        int dr = row - pt.cursor_row, dc = column - pt.cursor_column;
        if (dr == 0) rel = column == 0 ? "\r" : relative_sequence(dc > 0 ? dc : -dc, dc > 0 ? 'C' : 'D');
        else if (dc == 0) rel = dr == 1 ? "\n" : relative_sequence(dr > 0 ? dr : -dr, dr > 0 ? 'B' : 'A');
        else if (column == 0 && dr == 1) rel = "\r\n";
        if (!rel.empty() && rel.size() < best.size()) best = rel;
    }
    out += best;
    pt.cursor_row = row;
    pt.cursor_column = column;
}

void set_attributes(std::string& out, const Cell& cell) {
    Cell& a = pt.attributes;
    if (pt.attributes_known && a.colours == cell.colours && a.reverse == cell.reverse) return;
    std::string params;
    auto add = [&](int n) {
        if (!params.empty()) params += ';';
        append_number(params, n);
    };
    if (!pt.attributes_known) {
        add(0);
        if (cell.reverse) add(7);
        if (cell.colours.foreground != COLOUR_DEFAULT) add(terminal_sgr_foreground(cell.colours.foreground));
        if (cell.colours.background != COLOUR_DEFAULT) add(terminal_sgr_background(cell.colours.background));
    } else {
        if (a.reverse != cell.reverse) add(cell.reverse ? 7 : 27);
        if (a.colours.foreground != cell.colours.foreground) add(terminal_sgr_foreground(cell.colours.foreground));
        if (a.colours.background != cell.colours.background) add(terminal_sgr_background(cell.colours.background));
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    a = cell;
    pt.attributes_known = true;
}

// Draws the image's cell at (row, column).
void put_cell(std::string& out, int row, int column) {
    size_t at = static_cast<size_t>(row) * pt.image_columns + column;
    const Cell& cell = pt.image[at];
    move_to(out, row, column);
    set_attributes(out, cell);
    terminal_append_glyph(out, cell.ch);
    if (cell.marked) {
        for (char32_t mark : pt.image_marks[at])
            if (mark) terminal_append_glyph(out, mark);
        keep_marks(pt.shown_marks, pt.shown.size(), at, pt.image_marks[at]);
    }
    pt.shown[at] = cell;
    int width = 1;
    if (column + 1 < pt.image_columns && pt.image[at + 1].ch == RIGHT_HALF) {
        // The terminal drew both halves.
        pt.shown[at + 1] = pt.image[at + 1];
        width = 2;
    }
    // In the last column the cursor stays put (auto-wrap is off): position unknown;
    // after an emoji the terminal may have taken one column or two.
    if (column + width >= pt.width || (width == 2 && cell.ch >= 0x1F000)) pt.cursor_row = pt.cursor_column = -1;
    else pt.cursor_column = column + width;
}

bool plain_blank(const Cell& c) { return c.ch == ' ' && !c.marked && !c.reverse; }

// A terminal overwriting one half of a wide glyph blanks the other: the cells next
// to a changed wide glyph, in what is shown, are no longer known.
void forget_wide_neighbours(size_t first, int width) {
    const Cell* want = &pt.image[first];
    Cell* have = &pt.shown[first];
    for (int c = width - 1; c >= 0; --c) {
        if (shown_as_written(want[c], have[c], first + c)) continue;
        if (c > 0 && (want[c].ch == RIGHT_HALF || have[c].ch == RIGHT_HALF)) have[c - 1].ch = UNKNOWN_GLYPH;
        if (c + 1 < width && have[c + 1].ch == RIGHT_HALF) have[c + 1].ch = UNKNOWN_GLYPH;
    }
}

// Writes the changed cells of one row; returns whether anything was written.
bool update_row(std::string& out, int row, int width) {
    size_t first = static_cast<size_t>(row) * pt.image_columns;
    const Cell* want = &pt.image[first];
    Cell* have = &pt.shown[first];
    auto same = [&](int c) { return shown_as_written(want[c], have[c], first + c); };
    // Most rows marked dirty are unchanged in the end: one compare of the bytes.
    if (std::memcmp(want, have, sizeof(Cell) * static_cast<size_t>(width)) == 0) {
        if (pt.image_marks.empty()) return false;
        bool unchanged = true;
        for (int c = 0; c < width && unchanged; ++c) unchanged = same(c);
        if (unchanged) return false;
    }
    forget_wide_neighbours(first, width);
    // From blank_from on the row is blanks of one colour: erase-to-end-of-line can draw it.
    int blank_from = width;
    while (blank_from > 0 && plain_blank(want[blank_from - 1]) &&
           want[blank_from - 1] == want[width - 1])
        --blank_from;
    bool wrote = false;
    int c = 0;
    while (c < width) {
        if (same(c)) {
            ++c;
            continue;
        }
        wrote = true;
        if (c >= blank_from && width - c > 3 &&
            (pt.erase_keeps_colour || want[c].colours.background == COLOUR_DEFAULT)) {
            move_to(out, row, c);
            set_attributes(out, want[c]);
            out += "\x1b[K";
            for (int i = c; i < width; ++i) have[i] = want[i];
            break;
        }
        if (want[c].ch == RIGHT_HALF) {
            // Its left half is the same: only what is shown there was unknown.
            put_cell(out, row, c - 1);
            ++c;
            continue;
        }
        put_cell(out, row, c);
        c += c + 1 < width && want[c + 1].ch == RIGHT_HALF ? 2 : 1;
        // Changed plain characters that follow in the same attributes: their bytes alone
        // (most of a first screen). The last column and the erasable tail are left to
        // the general path.
        if (pt.cursor_column == c) {
            int run_end = std::min(blank_from, pt.width - 1);
            while (c < run_end && !same(c) && want[c].ch >= 0x20 && want[c].ch < 0x7F && !want[c].marked &&
                   want[c].colours == pt.attributes.colours && want[c].reverse == pt.attributes.reverse) {
                out += static_cast<char>(want[c].ch);
                have[c] = want[c];
                ++c;
            }
            pt.cursor_column = c;
        }
        // Rewriting a short unchanged gap is cheaper than a cursor move.
        int next = c;
        while (next < width && next < c + 3 && same(next)) ++next;
        if (next < width && next > c && !same(next)) {
            bool cheap = true;
            for (int i = c; i < next; ++i)
                if (want[i].ch < 0x20 || want[i].ch >= 0x7F || want[i].marked ||
                    !(want[i].colours == pt.attributes.colours) || want[i].reverse != pt.attributes.reverse)
                    cheap = false;
            if (cheap)
                for (; c < next; ++c) put_cell(out, row, c);
        }
    }
    return wrote;
}

// --- the sixteen operations ---

// What a flush writes: the pending modes, then the changed cells and the cursor.
std::string compose_flush() {
    std::string out = std::move(pt.pending);
    pt.pending.clear();
    if (pt.screen_open) {
        int height = pt.height, width = pt.width;
        // Never draw outside a terminal that has just shrunk.
        if (resize_pending) read_size(height, width);
        bool held = pt.mouse_on && !terminal_state.msflag;
        if (held != pt.reports_held) {
            out += held ? mouse_off : mouse_on;
            pt.reports_held = held;
            handler_reports_held = held;
            if (held) {
                pt.motion_on = false;
                handler_motion_on = 0;
            }
        }
        bool want_motion = pt.mouse_on && !held && terminal_state.mmove == 2;
        if (want_motion != pt.motion_on) {
            out += want_motion ? motion_on_seq : motion_off_seq;
            pt.motion_on = want_motion;
            handler_motion_on = want_motion;
        }
        std::string body;
        if (!pt.shown_valid) {
            body += "\x1b[0m\x1b[H\x1b[2J";
            std::fill(pt.shown.begin(), pt.shown.end(), Cell{});
            pt.shown_marks.clear();
            pt.attributes = Cell{};
            pt.attributes_known = true;
            pt.cursor_row = pt.cursor_column = 0;
            std::fill(pt.row_dirty.begin(), pt.row_dirty.end(), 1);
            pt.shown_valid = true;
        }
        int rows = std::min({pt.image_rows, pt.height, height});
        width = std::min({pt.image_columns, pt.width, width});
        int rows_written = 0;
        for (int r = 0; r < rows; ++r) {
            if (!pt.row_dirty[r]) continue;
            if (update_row(body, r, width)) ++rows_written;
            pt.row_dirty[r] = 0;
        }
        if (rows > 0 && width > 0)
            move_to(body, std::clamp(pt.write_row, 0, rows - 1), std::clamp(pt.write_column, 0, width - 1));
        // A terminal draws a write this small at once; a larger one may be drawn in
        // parts, and the cursor is hidden so that it does not wander over the rows.
        if (rows_written > 1 && body.size() > HIDE_CURSOR_BYTES) {
            out += cursor_hide;
            out += body;
            out += cursor_show;
        } else {
            out += body;
        }
    }
    return out;
}

int pt_flush() {
    write_out(compose_flush());
    return TRUE;
}

// A zero-width character joins the glyph before the write position.
void add_mark(char32_t mark) {
    int column = pt.write_column - 1;
    if (pt.write_row < 0 || pt.write_row >= pt.image_rows || column < 0 || column >= pt.image_columns) return;
    size_t first = static_cast<size_t>(pt.write_row) * pt.image_columns;
    if (pt.image[first + column].ch == RIGHT_HALF && column > 0) --column;
    Cell cell = pt.image[first + column];
    CellMarks marks = cell.marked ? pt.image_marks[first + column] : NO_MARKS;
    for (char32_t& m : marks)
        if (m == 0) {
            m = mark;
            cell.marked = true;
            store(pt.write_row, column, cell, marks);
            return;
        }
}

int pt_put_char(int c) {
    if (c == '\r' || c == '\n') {
        pt.write_column = 0;
        ++pt.write_row;
    } else if (c == '\b') {
        if (pt.write_column > 0) --pt.write_column;
        store(pt.write_row, pt.write_column, current_cell(' '));
    } else {
        char32_t glyph = c < 0 ? 0xFFFD : static_cast<char32_t>(c);
        int width = glyph >= 0x300 ? char_width(glyph) : 1;
        if (width == 0) {
            add_mark(glyph);
            return TRUE;
        }
        // A wide glyph without room for its right half is a blank (the display
        // never writes one there).
        bool fits = width < 2 || pt.write_column + 1 < pt.image_columns;
        store(pt.write_row, pt.write_column, current_cell(fits ? glyph : ' '));
        if (width == 2 && fits) store(pt.write_row, pt.write_column + 1, current_cell(RIGHT_HALF));
        pt.write_column += width;
    }
    return TRUE;
}

int pt_move_cursor(int row, int column) {
    pt.write_row = row;
    pt.write_column = column;
    return TRUE;
}

// Erasing leaves the write position where it was (the display's cursor tracking
// relies on it).
int pt_erase_to_eol() {
    Cell blank = current_cell(' ');
    for (int c = std::max(pt.write_column, 0); c < pt.image_columns; ++c) store(pt.write_row, c, blank);
    return TRUE;
}

int pt_erase_to_eop() {
    Cell blank = current_cell(' ');
    // From the top-left this is a full repaint: the terminal may hold anything.
    if (pt.write_row <= 0 && pt.write_column <= 0) pt.shown_valid = false;
    int first_row = std::max(pt.write_row, 0);
    for (int r = first_row; r < pt.image_rows; ++r) {
        int from = r == pt.write_row ? std::max(pt.write_column, 0) : 0;
        if (from >= pt.image_columns) continue;
        // The first cell may split a wide glyph; past it every cell becomes the blank.
        store(r, from, blank);
        Cell* line = &pt.image[static_cast<size_t>(r) * pt.image_columns];
        for (int c = from + 1; c < pt.image_columns; ++c) {
            if (line[c] == blank) continue;
            line[c] = blank;
            pt.row_dirty[r] = 1;
        }
    }
    return TRUE;
}

int pt_beep() {
    pt.pending += '\a';
    return TRUE;
}

int pt_set_reverse(int on) {
    pt.reverse = on != 0;
    return TRUE;
}

int pt_set_resolution(std::string_view) { return TRUE; }

int pt_set_foreground(int colour) {
    pt.foreground = colour & 15;
    return TRUE;
}

int pt_set_background(int colour) {
    pt.background = colour & 15;
    return TRUE;
}

}  // namespace posix_terminal_parts
