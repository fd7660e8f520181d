// The in-memory terminal of the test harness. It follows the POSIX driver's
// semantics: cells hold what was written, the cursor is the write position, and
// the key byte stream comes from a script.
#include "display/drivers/memory_terminal.h"

#include <cstdlib>

#include "ground/status.h"
#include "ground/utf8.h"
#include "ground/char_width.h"
#include "display/drivers/terminal.h"

// Output lands in one global grid of cells at a write position and can be read back as text, while
// key input is taken from a script. memory_terminal_install comes first: it resets that state,
// sets the size mt_open reads and puts the mt_ functions into terminal_driver. Printed glyphs go
// through mt_put_char to store, which stamps them with the current colours. memory_terminal_resize
// swaps the grid, and the row functions turn one row back into a string.
MemoryTerminal memory_terminal;

namespace {

int cur_foreground = 7, cur_background = 0;
bool cur_reverse = false;

// Every cell is replaced, so earlier text is lost; memory_terminal_resize builds its own grid in
// order to keep it.
void fit_cells() {
    auto& t = memory_terminal;
    t.cells.assign(t.rows, std::vector<MemoryCell>(t.columns));
}

int mt_open() {
    auto& d = terminal();
    // One row is held back: with 24 rows the driver reports 23, yet the grid keeps 24, so row 23
    // can still be written and read.
    d.rows = memory_terminal.rows - 1;
    d.columns = memory_terminal.columns;
    d.max_rows = d.rows;  // as the POSIX driver: the screen is never larger than the terminal
    d.max_columns = d.columns;
    terminal_state.eol_erase_available = true;
    terminal_state.reverse_available = true;
    terminal_state.global_foreground = 15;
    terminal_state.global_background = 0;
    terminal_state.os = "LINUX";
    fit_cells();
    memory_terminal.bytes_written = 0;
    return TRUE;
}
int mt_close() { return TRUE; }
int mt_open_keyboard() { return TRUE; }
int mt_close_keyboard() { return TRUE; }

int mt_get_char() {
    auto& t = memory_terminal;
    if (t.script_pos < t.script.size())
        return static_cast<unsigned char>(t.script[t.script_pos++]);
    // The count goes up on every read past the script, so the callback runs on the first one only.
    // That read still returns 7, even if the callback adds more script.
    if (t.extra_reads++ == 0 && t.on_script_end) t.on_script_end();
    // Without a harness callback: keep answering the abort key, never block.
    if (t.extra_reads > 10000) std::abort();
    return 7;
}

// A position off the grid gives nullptr, which callers take as nothing to write.
MemoryCell* cell_at(int row, int column) {
    auto& t = memory_terminal;
    if (row < 0 || row >= t.rows || column < 0 || column >= t.columns) return nullptr;
    return &t.cells[row][column];
}

void set_cell(MemoryCell& cell, char32_t c) {
    cell.ch = c;
    // Marks of the old glyph must not stay on the new one.
    cell.marks = {};
    cell.foreground = cur_foreground;
    cell.background = cur_background;
    cell.reverse = cur_reverse;
}

void store(char32_t c) {
    auto& t = memory_terminal;
    if (MemoryCell* cell = cell_at(t.cursor_row, t.cursor_column)) {
        // As a terminal does: writing over one half of a wide glyph blanks the other.
        if (c != MEMORY_RIGHT_HALF && cell->ch == MEMORY_RIGHT_HALF)
            if (MemoryCell* left = cell_at(t.cursor_row, t.cursor_column - 1)) set_cell(*left, ' ');
        // This also covers the second half of a wide glyph. Writing one at column 4 over another
        // at 5-6 puts its right half on 5, so the orphan half at 6 is blanked.
        if (MemoryCell* right = cell_at(t.cursor_row, t.cursor_column + 1); right && right->ch == MEMORY_RIGHT_HALF)
            set_cell(*right, ' ');
        set_cell(*cell, c);
    }
    // The cursor advances even when nothing was stored; the erase loops need this to end. There is
    // no wrap to the next row.
    ++t.cursor_column;
}

// A zero-width character joins the glyph before the cursor.
void store_mark(char32_t c) {
    auto& t = memory_terminal;
    MemoryCell* cell = cell_at(t.cursor_row, t.cursor_column - 1);
    // After a wide glyph the cell before the cursor is its right half, so the mark goes one
    // further left.
    if (cell && cell->ch == MEMORY_RIGHT_HALF) cell = cell_at(t.cursor_row, t.cursor_column - 2);
    if (!cell) return;
    // The first free slot takes the mark; once all are used, further marks are dropped.
    for (char32_t& m : cell->marks)
        if (m == 0) {
            m = c;
            return;
        }
}

int mt_put_char(int c) {
    auto& t = memory_terminal;
    ++t.bytes_written;
    if (c == '\r' || c == '\n') {
        t.cursor_column = 0;
        ++t.cursor_row;
    } else if (c == '\b') {
        // From column 5 this blanks column 4 and ends there, since store steps forward again. At
        // column 0 it blanks column 0 and stays.
        if (t.cursor_column > 0) --t.cursor_column;
        store(' ');
        --t.cursor_column;
    } else {
        char32_t glyph = c < 0 ? 0xFFFD : static_cast<char32_t>(c);
        // Characters below 0x300 count as one cell without a lookup.
        int width = glyph >= 0x300 ? char_width(glyph) : 1;
        if (width == 0) {
            store_mark(glyph);
        } else if (width == 2 && t.cursor_column + 1 >= t.columns) {
            store(' ');  // no room for the right half (the display never writes one there)
            // The cursor still moves two columns, as the glyph would have moved it.
            ++t.cursor_column;
        } else {
            store(glyph);
            if (width == 2) store(MEMORY_RIGHT_HALF);
        }
    }
    return TRUE;
}
int mt_flush() { return TRUE; }
int mt_move_cursor(int row, int column) {
    memory_terminal.cursor_row = row;
    memory_terminal.cursor_column = column;
    return TRUE;
}
int mt_erase_to_eol() {
    auto& t = memory_terminal;
    int c = t.cursor_column;
    while (t.cursor_column < t.columns) store(' ');
    t.cursor_column = c;
    return TRUE;
}
int mt_erase_to_eop() {
    auto& t = memory_terminal;
    int r = t.cursor_row, c = t.cursor_column;
    // Only the first row starts at the cursor column; later rows start at 0.
    for (; t.cursor_row < t.rows; ++t.cursor_row, t.cursor_column = 0)
        while (t.cursor_column < t.columns) store(' ');
    t.cursor_row = r;
    t.cursor_column = c;
    return TRUE;
}
int mt_beep() {
    ++memory_terminal.beeps;
    return TRUE;
}
int mt_set_reverse(int on) {
    cur_reverse = on != 0;
    return TRUE;
}
int mt_set_resolution(std::string_view) { return TRUE; }
int mt_set_foreground(int c) {
    cur_foreground = c & 15;
    return TRUE;
}
int mt_set_background(int c) {
    cur_background = c & 15;
    return TRUE;
}
// Keys are typed one at a time, but the bytes of one character come together, as a
// terminal sends them: the continuation bytes of a UTF-8 sequence are already waiting.
bool mt_type_ahead() {
    auto& t = memory_terminal;
    return t.script_pos < t.script.size() && utf8_is_continuation(static_cast<unsigned char>(t.script[t.script_pos]));
}
int mt_set_palette(std::string_view) { return TRUE; }

}  // namespace

void memory_terminal_install(int rows, int columns) {
    // This also clears the script and callback, so they are set after installing. The colours live
    // outside the struct and are reset separately below.
    memory_terminal = MemoryTerminal{};
    memory_terminal.rows = rows;
    memory_terminal.columns = columns;
    fit_cells();
    cur_foreground = 7;
    cur_background = 0;
    cur_reverse = false;
    TerminalDriver d;
    d.max_rows = rows - 1;
    d.rows = rows - 1;
    d.max_columns = columns;
    d.columns = columns;
    d.open = mt_open;
    d.close = mt_close;
    d.open_keyboard = mt_open_keyboard;
    d.close_keyboard = mt_close_keyboard;
    d.get_char = mt_get_char;
    d.put_char = mt_put_char;
    d.flush = mt_flush;
    d.move_cursor = mt_move_cursor;
    d.erase_to_eol = mt_erase_to_eol;
    d.erase_to_eop = mt_erase_to_eop;
    // Clearing starts at the cursor, so a full clear needs it at row 0, column 0.
    d.clear_desktop = mt_erase_to_eop;
    d.beep = mt_beep;
    d.set_reverse = mt_set_reverse;
    d.set_resolution = mt_set_resolution;
    d.set_foreground = mt_set_foreground;
    d.set_background = mt_set_background;
    d.type_ahead = mt_type_ahead;
    d.set_palette = mt_set_palette;
    terminal_driver = d;
}

void memory_terminal_resize(int rows, int columns) {
    auto& t = memory_terminal;
    rows = rows < 3 ? 3 : rows;
    columns = columns < 10 ? 10 : columns;
    std::vector<std::vector<MemoryCell>> cells(rows, std::vector<MemoryCell>(columns));
    // Only the area common to both sizes is copied.
    for (int r = 0; r < rows && r < t.rows; ++r)
        for (int c = 0; c < columns && c < t.columns; ++c) cells[r][c] = t.cells[r][c];
    t.cells = std::move(cells);
    t.rows = rows;
    t.columns = columns;
    auto& d = terminal();
    d.rows = rows - 1;
    d.columns = columns;
    d.max_rows = rows - 1;
    d.max_columns = columns;
    // Called last, so the callback sees the new grid and sizes.
    if (terminal_state.on_resize) terminal_state.on_resize();
}

namespace {

std::string row_text(int row, bool bytes_below_256) {
    auto& t = memory_terminal;
    if (row < 0 || row >= static_cast<int>(t.cells.size())) return {};
    std::string s;
    auto append = [&](char32_t c) {
        // For U+00E9 this gives the single byte E9 with the flag set, and the UTF-8 bytes C3 A9
        // without it.
        if (bytes_below_256 && c < 0x100) s += static_cast<char>(c);
        else utf8_append(s, c);
    };
    for (const MemoryCell& c : t.cells[row]) {
        // The left cell has already given the whole glyph.
        if (c.ch == MEMORY_RIGHT_HALF) continue;
        append(c.ch);
        for (char32_t m : c.marks)
            if (m) append(m);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string memory_terminal_row(int row) { return row_text(row, true); }

std::string memory_terminal_text_row(int row) { return row_text(row, false); }
