// Pop-up lists: a buffer's lines drawn over the whole screen, page by page.
#include "ground/status.h"
#include "display/display.h"
#include "display/display_services.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr char barrier[] = "------------------------------------------";
constexpr char more_prompt[] = "--- more ---";

void popup_row(int row, const Line* line) {
    auto& ds = display_state;
    if (row < 0 || row >= static_cast<int>(ds.virtual_screen.size())) return;
    ds.tab_base = 0;
    virtual_move(row, 0);
    if (line) virtual_put_line(line->view());
    virtual_erase_eol();
    VirtualRow& v = ds.virtual_screen[row];
    v.wanted_foreground = terminal_state.global_foreground;
    v.wanted_background = terminal_state.global_background;
    v.highlight_start = 999;
    v.highlight_end = 0;
    v.row_flags = (v.row_flags & ~ROW_EXTENDED) | ROW_CHANGED;
}

// Lines per page, taken afresh for each page: a resize may come while a page waits.
int page_size() {
    int page = terminal().rows - (display_state.modeflag ? 1 : 0);
    return page < 1 ? 1 : page;
}

// Draws a page from first up to the list's end (the buffer's header line), as many
// lines as the terminal now holds; true when the page is full. Rows after a short
// page are blanked when a page of this list was shown before it.
bool draw_page(const Line* first, const Line* end, bool blank_rest, const Line*& last) {
    int rows = page_size();
    int row = 0;
    last = first;
    for (const Line* lp = first; lp != end && row < rows; lp = lp->next) {
        popup_row(row++, lp);
        last = lp;
    }
    if (blank_rest)
        for (int r = row; r < rows; ++r) popup_row(r, nullptr);
    return row >= rows;
}

// Reads the key that ends a page; TRUE when it was the space bar. Any other key
// is left for the editor loop as its next key. While it waits, a resize draws the
// page again at the new size (popup_redraw), which may change its last line.
bool wait_for_space(const Line* first, const Line* end, const Line*& last, bool owns_message) {
    auto& ds = display_state;
    ds.popup_first = first;
    ds.popup_last = last;
    ds.popup_end = end;
    ds.popup_owns_message = owns_message;
    int key = display_services.read_key();
    last = ds.popup_last;
    ds.popup_first = ds.popup_last = ds.popup_end = nullptr;
    ds.popup_owns_message = false;
    if (key == ' ') return true;
    display_services.unread_key(key);
    return false;
}

}  // namespace

bool popup_redraw() {
    auto& ds = display_state;
    if (!ds.popup_first || !ds.popup_end) return false;
    bool full = draw_page(ds.popup_first, ds.popup_end, true, ds.popup_last);
    update_physical(true);
    // A page cut down now has more to show; a page grown to the list's end has
    // not, and its "--- more ---" stays erased. A message from before the list
    // is the caller's to restore.
    if (!full && !ds.popup_owns_message) return false;
    if (full) {
        write_message(more_prompt);
        ds.popup_owns_message = true;
    }
    terminal().flush();
    return true;
}

int popup_list(Buffer* buffer) {
    if (!buffer) return FALSE;
    (void)append_line(buffer, barrier);  // without memory for it the list shows without it
    if (!display_state.opened) return TRUE;
    terminal_state.mouse_move_enabled = false;
    const Line* end = buffer->header_line;
    bool later_page = false;
    for (const Line* first = end->next;;) {
        const Line* last = first;
        bool full = draw_page(first, end, later_page, last);
        update_physical(false);
        if (full)
            write_message(more_prompt);
        else if (later_page && message_state.message_present)
            erase_message();
        terminal().flush();
        if (message_state.popwait && !wait_for_space(first, end, last, full || later_page)) break;
        // A space (or no waiting) goes on after the last line the page showed.
        if (last->next == end) break;
        first = last->next;
        later_page = true;
    }
    flag_all_windows();
    terminal_state.mouse_move_enabled = true;
    return TRUE;
}
