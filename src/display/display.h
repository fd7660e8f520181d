// The display update: virtual and physical screen images, reframing, mode lines.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ground/byte_cells.h"
#include "display/column_checkpoints.h"

struct Window;
struct Line;

constexpr int ROW_INVALID = 0x01;   // physical: the terminal row cannot be relied on
constexpr int ROW_CHANGED = 0x02;   // virtual: compare and write
constexpr int ROW_EXTENDED = 0x04;  // virtual: the dot line shifted sideways

// A cell of a screen row is the glyph drawn there (a code point; in byte mode a
// byte's own number; WIDE_RIGHT), with CELL_MARKED added when zero-width characters
// are drawn over it: those are kept in the row's marks. Four bytes a cell, since
// both images are written whole when the screen opens (each page is a fault).
constexpr char32_t CELL_MARKED = 0x80000000;
using RowMarks = std::array<char32_t, CELL_MARKS>;
constexpr char32_t cell_glyph(char32_t cell) { return cell & ~CELL_MARKED; }

struct VirtualRow {
    int row_flags = 0;
    int shown_foreground = 7, shown_background = 0;
    int wanted_foreground = 7, wanted_background = 0;
    int highlight_start = 999;  // first reverse-video column; 999: none
    int highlight_end = 0;      // column after the last; 0: none
    std::vector<char32_t> text;  // max_columns + 4 cells
    std::vector<RowMarks> marks; // empty until a cell is marked, then as many as text
};

inline const RowMarks& row_marks(const VirtualRow& row, size_t column) {
    static constexpr RowMarks none{};
    return column < row.marks.size() ? row.marks[column] : none;
}
// The cells of two rows at a column show the same.
inline bool same_cell(const VirtualRow& a, const VirtualRow& b, size_t column) {
    char32_t c = a.text[column];
    return c == b.text[column] && (!(c & CELL_MARKED) || row_marks(a, column) == row_marks(b, column));
}
// The marks of a row's column, kept from now on (the row's marks are made on first use).
inline RowMarks& keep_row_marks(VirtualRow& row, size_t column) {
    if (row.marks.size() < row.text.size()) row.marks.resize(row.text.size());
    return row.marks[column];
}
// Copies a cell from one row to another at the same column.
inline void copy_cell(const VirtualRow& from, VirtualRow& to, size_t column) {
    char32_t c = from.text[column];
    to.text[column] = c;
    if (c & CELL_MARKED) keep_row_marks(to, column) = from.marks[column];
}

struct DisplayState {
    std::vector<VirtualRow> virtual_screen;   // max_rows rows
    std::vector<VirtualRow> physical_screen;
    int vt_row = 0, vt_column = 0;   // virtual write position (column may be negative)
    int tab_base = 0;                // line columns hidden left of virtual column 0
    int cursor_row = 0, cursor_column = 0;
    int cursor_extra = 0;            // columns of the glyph at the cursor past its first
                                     //   (1 for a wide one, which must fit before the last)
    int extended_base = 0;           // first line column on the extended dot row
    int tracked_row = 1000, tracked_column = 1000;  // where the terminal cursor is
    bool screen_garbled = true;      // repaint everything at the next update
    std::string time_shown;          // hh:mm last put on a mode line
    bool modeflag = true;            // $modeflag
    bool sscroll = false;            // $sscroll
    bool hscroll = true;             // $hscroll
    int hjump = 1;                   // $hjump
    bool disphigh = false;           // $disphigh
    int hilight = 10;                // $hilight
    bool posflag = false;            // $posflag
    bool timeflag = false;           // $timeflag
    bool dispundo = false;           // $dispundo
    bool flicker = true;             // $flicker: kept for macros, nothing reads it
    bool hscrlbar = true;            // $hscrlbar: kept for macros, nothing reads it
    bool vscrlbar = true;            // $vscrlbar: kept for macros, nothing reads it
    bool opened = false;             // display_open succeeded
    const Line* popup_first = nullptr;  // first line of the pop-up page waiting for a key
    const Line* popup_last = nullptr;   // its last line (nullptr: no pop-up waiting)
    const Line* popup_end = nullptr;    // the end of that pop-up's list (its header line)
    bool popup_owns_message = false;    // the message line is that pop-up's ("--- more ---" or erased)
    bool in_update = false;          // update_display is running (not re-entered)
    bool resize_pending = false;     // a resize arrived during an update
    int colour_foreground = -1;      // colours last sent during update_physical (-1: unknown)
    int colour_background = -1;
    int image_width = 0;             // characters per row of both images
    bool cursor_on_message_line = false;  // the last cursor move went to the message line
    ColumnCheckpoints checkpoints;   // columns along the long lines lately drawn or counted
};
extern DisplayState& display_state;  // in the editor record (top/editor_record.h)

// FALSE when the screen images cannot be allocated.
int display_open();
void display_close();
int update_display(bool force);
void virtual_move(int row, int column);
void virtual_put(int byte);
// A character of a line: a byte as virtual_put draws it, or a UTF-8 sequence as one
// glyph of its width (a zero-width one over the glyph before it).
void virtual_put_char(const TextChar& ch);
// The characters of a text by the drawing rules (names on the mode line).
void virtual_put_text(std::string_view text);
// The characters of a line's text from the write position; past the last column
// only "$" would follow, so it stops there.
void virtual_put_line(std::string_view text);
// Column 0 of a row shows "$" (the extended dot line); a wide glyph it halves goes.
void virtual_left_marker(int row);
void virtual_erase_eol();
void update_physical(bool force);
void update_mode_line(Window* window);
void move_physical_cursor(int row, int column);
std::string time_text();
// Makes sure both images have at least the terminal's size (after a resize).
void display_grow_images();
// Draws the waiting pop-up page again at the terminal's size (after a resize
// repainted the windows); true when it also set the message line, false when the
// message from before the list is to be restored (or no pop-up page is waiting).
bool popup_redraw();

// The steps of update_display, in the order it runs them.
void reframe(Window* window);
void update_dot_line(Window* window);
void update_window_rows(Window* window);
void update_cursor_position();
void update_extended_line();
void compute_highlight();
void restore_extended_rows();
void repaint_all();
void update_row(int row);
// The terminal cursor's place is no longer known (after an erase or a resize).
void display_forget_cursor();

int cmd_update_screen(int f, int n);
