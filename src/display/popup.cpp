// Pop-up lists: a buffer's lines drawn over the whole screen, page by page.
#include "core/editor.h"
#include "core/status.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr char barrier[] = "------------------------------------------";

void popup_row(int row, const Line* line) {
    auto& ds = display_state;
    if (row < 0 || row >= static_cast<int>(ds.virtual_screen.size())) return;
    ds.tab_base = 0;
    virtual_move(row, 0);
    if (line) {
        int limit = terminal().columns;
        for (int32_t i = 0; i < line->used && ds.vt_column <= limit; ++i) virtual_put(line->at(i));
    }
    virtual_erase_eol();
    VirtualRow& v = ds.virtual_screen[row];
    v.wanted_foreground = terminal_state.global_foreground;
    v.wanted_background = terminal_state.global_background;
    v.highlight_start = 999;
    v.highlight_end = 0;
    v.row_flags = (v.row_flags & ~ROW_EXTENDED) | ROW_CHANGED;
}

// Reads the key that ends a page; TRUE when it was the space bar. Any other key
// is left for the editor loop as its next key. While it waits, a resize draws the
// page again over the repainted windows.
bool wait_for_space(const Line* first, const Line* last) {
    display_state.popup_first = first;
    display_state.popup_last = last;
    int key = read_key();
    display_state.popup_first = display_state.popup_last = nullptr;
    if (key == ' ') return true;
    core_state.pending_key = key;
    core_state.pending_key_waiting = true;
    return false;
}

// Lines per page, taken afresh for each line: a resize may come while a page waits.
int page_size() {
    int page = terminal().rows - (display_state.modeflag ? 1 : 0);
    return page < 1 ? 1 : page;
}

}  // namespace

void popup_redraw() {
    const Line* lp = display_state.popup_first;
    const Line* last = display_state.popup_last;
    if (!lp || !last) return;
    int row = 0;
    for (; row < page_size(); ++row) {
        popup_row(row, lp);
        if (lp == last) {
            ++row;
            break;
        }
        lp = lp->next;
    }
    for (; row < page_size(); ++row) popup_row(row, nullptr);
    update_physical(true);
}

int popup_list(Buffer* buffer) {
    if (!buffer) return FALSE;
    (void)append_line(buffer, barrier);  // without memory for it the list shows without it
    if (!display_state.opened) return TRUE;
    terminal_state.mouse_move_enabled = false;
    const Line* header = buffer->header_line;
    int row = 0;
    bool later_page = false;
    bool page_shown = false;
    const Line* page_first = header->next;
    for (const Line* lp = header->next; lp != header; lp = lp->next) {
        if (row == 0) page_first = lp;
        popup_row(row++, lp);
        page_shown = false;
        if (row < page_size()) continue;
        update_physical(false);
        write_message("--- more ---");
        if (terminal().flush) terminal().flush();
        page_shown = true;
        if (message_state.popwait && !wait_for_space(page_first, lp)) {
            flag_all_windows();
            terminal_state.mouse_move_enabled = true;
            return TRUE;
        }
        row = 0;
        later_page = true;
        if (lp->next == header) break;
    }
    if (!page_shown) {
        // A short last page does not leave lines of the page before under the list.
        if (later_page)
            for (int r = row; r < page_size(); ++r) popup_row(r, nullptr);
        if (later_page && message_state.message_present) erase_message();
        update_physical(false);
        if (terminal().flush) terminal().flush();
        if (message_state.popwait) wait_for_space(page_first, header->prev);
    }
    flag_all_windows();
    terminal_state.mouse_move_enabled = true;
    return TRUE;
}
