// The virtual screen image: rows are built here with the rendering rules and later
// compared with the physical image by the update.
#include <algorithm>

#include "ground/byte_cells.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "text/buffer.h"

namespace {

VirtualRow* write_row() {
    auto& ds = display_state;
    if (ds.vt_row < 0 || ds.vt_row >= static_cast<int>(ds.virtual_screen.size())) return nullptr;
    return &ds.virtual_screen[ds.vt_row];
}

void store_at(int column, char32_t c) {
    VirtualRow* row = write_row();
    if (row && column >= 0 && column < static_cast<int>(row->text.size())) row->text[column] = c;
}

// "$" in the last column: the row is cut there. A wide glyph it halves goes too
// (the last column is this row's only once the write position has passed it).
void store_cut_marker() {
    int last = terminal().columns - 1;
    VirtualRow* row = write_row();
    if (row && last > 0 && last < static_cast<int>(row->text.size()) && display_state.vt_column > last &&
        row->text[last] == WIDE_RIGHT)
        store_at(last - 1, ' ');
    store_at(last, '$');
}

// One cell at the write position; past the last column it only shows "$" there.
void put_plain(char32_t c) {
    auto& ds = display_state;
    if (ds.vt_column >= terminal().columns) store_cut_marker();
    else if (ds.vt_column >= 0) store_at(ds.vt_column, c);
    ++ds.vt_column;
}

// A zero-width character is drawn over the glyph before it on the row (the cells
// before the write position were all written by this row's build).
void put_mark(char32_t c) {
    auto& ds = display_state;
    int column = ds.vt_column - 1;
    VirtualRow* row = write_row();
    if (!row || column < 0 || column >= terminal().columns || column >= static_cast<int>(row->text.size())) return;
    if (row->text[column] == WIDE_RIGHT && column > 0) --column;
    char32_t& cell = row->text[column];
    RowMarks& marks = keep_row_marks(*row, static_cast<size_t>(column));
    if (!(cell & CELL_MARKED)) marks = {};
    for (char32_t& m : marks)
        if (m == 0) {
            m = c;
            cell |= CELL_MARKED;
            return;  // more are not drawn
        }
}

void put_wide(char32_t c) {
    auto& ds = display_state;
    int columns = terminal().columns;
    if (ds.vt_column + 1 >= columns) {
        // No room for both halves: the row is cut here.
        if (ds.vt_column >= -1) store_cut_marker();
    } else if (ds.vt_column == -1) {
        store_at(0, ' ');  // the left half is scrolled off
    } else if (ds.vt_column >= 0) {
        store_at(ds.vt_column, c);
        store_at(ds.vt_column + 1, WIDE_RIGHT);
    }
    ds.vt_column += 2;
}

}  // namespace

void virtual_move(int row, int column) {
    display_state.vt_row = row;
    display_state.vt_column = column;
}

void virtual_put(int byte) {
    auto& ds = display_state;
    byte &= 0xFF;
    int columns = terminal().columns;
    if (tab_is_stop(static_cast<unsigned char>(byte), text_state.hardtab)) {
        // Tab stops count from the start of the line, hidden columns included.
        long long stop = next_tab_stop(ds.tab_base + ds.vt_column, text_state.hardtab) - ds.tab_base;
        if (ds.vt_column < 0) {
            // The hidden part of a wide tab is skipped in one step, not a column at a time.
            ds.vt_column = static_cast<int>(std::min<long long>(stop, 0));
            if (ds.vt_column >= stop) return;
        }
        do {
            put_plain(' ');
        } while (ds.vt_column < stop && ds.vt_column <= columns);
        return;
    }
    if (ds.vt_column >= columns) {
        put_plain('$');
        return;
    }
    ByteCells cells = byte_cells(static_cast<unsigned char>(byte), ds.disphigh);
    for (int i = 0; i < cells.count; ++i)
        put_plain(byte_glyph(static_cast<unsigned char>(cells.cell[i]), text_state.utf8));
}

void virtual_put_char(const TextChar& ch) {
    if (!ch.sequence) {
        virtual_put(static_cast<int>(ch.code));
        return;
    }
    CharShape shape = char_shape(ch.code);
    if (shape.width == 0) put_mark(shape.glyph);
    else if (shape.width == 2 && display_state.vt_column < terminal().columns) put_wide(shape.glyph);
    else put_plain(shape.glyph);
}

void virtual_put_text(std::string_view text) {
    bool utf8 = text_state.utf8;
    for (size_t i = 0; i < text.size();) {
        TextChar ch = text_char_at(text, i, utf8);
        virtual_put_char(ch);
        i += static_cast<size_t>(ch.length);
    }
}

void virtual_put_line(std::string_view text) {
    int limit = terminal().columns;
    bool utf8 = text_state.utf8;
    for (size_t i = 0; i < text.size();) {
        if (display_state.vt_column > limit) break;
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80 || !utf8) {
            virtual_put(b);
            ++i;
            continue;
        }
        TextChar ch = text_high_char_at(text, i);
        virtual_put_char(ch);
        i += static_cast<size_t>(ch.length);
    }
}

void virtual_left_marker(int row) {
    auto& ds = display_state;
    if (row < 0 || row >= static_cast<int>(ds.virtual_screen.size())) return;
    std::vector<char32_t>& text = ds.virtual_screen[row].text;
    if (text.size() < 2) return;
    if (text[1] == WIDE_RIGHT) text[1] = ' ';
    text[0] = '$';
}

void virtual_erase_eol() {
    auto& ds = display_state;
    int columns = terminal().columns;
    if (VirtualRow* row = write_row()) {
        size_t from = static_cast<size_t>(std::max(ds.vt_column, 0));
        size_t to = std::min(static_cast<size_t>(std::max(columns, 0)), row->text.size());
        if (from < to) std::fill(row->text.begin() + static_cast<long>(from), row->text.begin() + static_cast<long>(to), U' ');
    }
    if (ds.vt_column < columns) ds.vt_column = columns;
}

void display_grow_images() {
    auto& ds = display_state;
    TerminalDriver& t = terminal();
    if (t.max_rows < t.rows) t.max_rows = t.rows;
    if (t.max_columns < t.columns) t.max_columns = t.columns;
    size_t rows = static_cast<size_t>(std::max(t.max_rows, 1));
    size_t width = static_cast<size_t>(std::max(t.max_columns, 1)) + 4;
    if (ds.virtual_screen.size() >= rows && static_cast<size_t>(ds.image_width) >= width) return;
    if (ds.virtual_screen.size() < rows) {
        ds.virtual_screen.resize(rows);
        VirtualRow invalid;
        invalid.row_flags = ROW_INVALID;
        ds.physical_screen.resize(rows, invalid);
    }
    for (size_t r = 0; r < ds.virtual_screen.size(); ++r) {
        VirtualRow& v = ds.virtual_screen[r];
        VirtualRow& p = ds.physical_screen[r];
        if (v.text.size() < width) v.text.resize(width, ' ');
        if (p.text.size() < width) {
            p.text.resize(width, ' ');
            p.row_flags |= ROW_INVALID;
        }
        if (!v.marks.empty()) v.marks.resize(v.text.size());
        if (!p.marks.empty()) p.marks.resize(p.text.size());
    }
    ds.image_width = static_cast<int>(width);
}
