// Mode lines: the reverse-video row under each window naming its buffer and modes.
#include <ctime>
#include <string>

#include "ground/status.h"
#include "ground/byte_cells.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

// Gives the local time as "HH:MM", five characters and a NUL in the buffer of eight. A failed
// clock read, conversion or format gives an empty string, which makes the caller leave the clock
// out.
std::string time_text() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return {};
    char text[8];
    if (std::strftime(text, sizeof text, "%H:%M", &local) != 5) return {};
    return text;
}

// Composes the row just below the window's text in the virtual screen: top_row 0 with 22 text rows
// gives row 22. A row outside the terminal or the virtual screen is skipped before anything is
// indexed.
void update_mode_line(Window* w) {
    auto& ds = display_state;
    if (!ds.modeflag || !w || !w->buffer) return;
    TerminalDriver& t = terminal();
    int row = w->top_row + w->text_rows;
    if (row < 0 || row >= t.rows || row >= static_cast<int>(ds.virtual_screen.size())) return;
    VirtualRow& v = ds.virtual_screen[row];
    v.row_flags |= ROW_CHANGED;
    // The highlight spans the full width, unlike popup_row, whose 999 to 0 is an empty range.
    v.highlight_start = 0;
    v.highlight_end = t.columns;
    v.wanted_foreground = 7;
    v.wanted_background = 0;
    virtual_move(row, 0);

    const Buffer* bp = w->buffer;
    bool current = w == window_state.current_window;
    // Without reverse video, dashes keep a non-current mode line visible as a divider.
    char fill = current ? '=' : (terminal_state.reverse_available ? ' ' : '-');
    // The count is of bytes put in byte mode and of columns in UTF-8 mode, where a
    // name's characters may take none, one or two columns each.
    int count = 0;
    auto put = [&](char c) {
        virtual_put(static_cast<unsigned char>(c));
        ++count;
    };
    auto put_text = [&](std::string_view text) {
        if (!text_state.utf8) {
            for (char c : text) put(c);
            return;
        }
        // Counting bytes here would end the closing fill early: a two-byte character one column
        // wide would leave the row a column short.
        int before = ds.vt_column;
        virtual_put_text(text);
        count += ds.vt_column - before;
    };

    put(bp->flags & BF_TRUNCATED ? '#' : fill);
    put(bp->flags & BF_CHANGED ? '*' : fill);
    if (bp->flags & BF_NARROWED) {
        put('<');
        put('>');
    } else {
        put(fill);
        put(fill);
    }

    std::string text = " OzminWrite 4.00 ";
    // Only the last window in the list carries the clock. time_shown keeps its old value when no
    // time could be had.
    if (ds.timeflag && !w->next) {
        std::string now = time_text();
        if (!now.empty()) {
            text += "[" + now + "] ";
            ds.time_shown = now;
        }
    }
    if (ds.dispundo && current) text += "{" + std::to_string(bp->undo_count) + "} ";
    if (w->first_column > 0) text += "[<" + std::to_string(w->first_column) + "]";
    if (ds.posflag && current)
        text += "L:" + std::to_string(line_number(w->buffer, w->dot_line)) + " C:" +
                std::to_string(display_column(w->dot_line, w->dot_offset)) + " ";
    text += "(";
    bool first = true;
    for (int m = 0; m < MODE_COUNT; ++m) {
        // Bit m selects mode_names[m]: modes of 5 lists names 0 and 2 with one space between.
        if (!(bp->modes & (1 << m))) continue;
        if (!first) text += ' ';
        text += mode_names[m];
        first = false;
    }
    text += ") ";
    // The file's lines end in CR LF, and saving writes them so.
    if (bp->crlf) text += "[CR LF] ";
    put_text(text);

    put(fill);
    put(fill);
    put(' ');
    put_text(bp->name);
    put(' ');
    put(fill);
    put(fill);
    // The fill after this pads up to the terminal width: a count of 50 on 80 columns adds 30
    // characters, a count of 80 or more none.
    if (!bp->file_name.empty()) {
        put(' ');
        put_text("File: ");
        put_text(bp->file_name);
        put(' ');
    }
    while (count < t.columns) put(fill);
}
