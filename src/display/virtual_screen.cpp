// The virtual screen image: rows are built here with the rendering rules and later
// compared with the physical image by the update.
#include <algorithm>

#include "display/byte_cells.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "text/buffer.h"

namespace {

// The display state comes in from the caller: these run for every cell drawn, and
// the caller has already found the record.
void store_at(DisplayState& ds, int column, char c) {
    if (ds.vt_row < 0 || ds.vt_row >= static_cast<int>(ds.virtual_screen.size())) return;
    std::string& text = ds.virtual_screen[ds.vt_row].text;
    if (column >= 0 && column < static_cast<int>(text.size())) text[column] = c;
}

// One cell at the write position; past the last column it only shows "$" there.
void put_plain(DisplayState& ds, int byte) {
    if (ds.vt_column >= terminal().columns) {
        store_at(ds, terminal().columns - 1, '$');
    } else if (ds.vt_column >= 0) {
        store_at(ds, ds.vt_column, static_cast<char>(byte));
    }
    ++ds.vt_column;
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
        do {
            put_plain(ds, ' ');
        } while (ds.vt_column < stop && ds.vt_column <= columns);
        return;
    }
    if (ds.vt_column >= columns) {
        put_plain(ds, '$');
        return;
    }
    ByteCells cells = byte_cells(static_cast<unsigned char>(byte), ds.disphigh);
    for (int i = 0; i < cells.count; ++i) put_plain(ds, cells.cell[i]);
}

void virtual_erase_eol() {
    auto& ds = display_state;
    int columns = terminal().columns;
    for (int c = std::max(ds.vt_column, 0); c < columns; ++c) store_at(ds, c, ' ');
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
    }
    ds.image_width = static_cast<int>(width);
}
