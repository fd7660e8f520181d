// handle-tab, and detab-region, entab-region and trim-region.
#include <algorithm>
#include <string>

#include "services/editing/columns.h"
#include "commands/indentation.h"
#include "commands/region.h"
#include "services/core/command_core.h"
#include "ground/byte_cells.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"


namespace {

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Gives the dot line the text `to`, changing only the span where it differs from
// the line's text, through the primitives (so undo restores it).
int set_dot_line_text(std::string_view to, bool& changed) {
    Window* w = window_state.current_window;
    std::string_view from = w->dot_line->view();
    if (from == to) return TRUE;
    size_t prefix = 0;
    while (prefix < from.size() && prefix < to.size() && from[prefix] == to[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < from.size() - prefix && suffix < to.size() - prefix &&
           from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
        ++suffix;
    std::string middle(to.substr(prefix, to.size() - prefix - suffix));
    long removed = static_cast<long>(from.size() - prefix - suffix);
    changed = true;
    w->dot_offset = static_cast<int32_t>(prefix);
    if (int status = delete_chars(removed, false); status != TRUE) return status;
    // Byte by byte: a carriage return in the text is a byte here, not a line break.
    for (size_t i = 0; i < middle.size();) {
        size_t run = 1;
        while (i + run < middle.size() && middle[i + run] == middle[i]) ++run;
        if (int status = insert_chars(static_cast<int>(run), static_cast<unsigned char>(middle[i])); status != TRUE)
            return status;
        i += run;
    }
    return TRUE;
}

// The lines of detab, entab and trim: without an argument the region's (the dot goes
// to its start), with one n lines from the dot, upward when n is negative. step gets
// the offset left of which the first line is not to be changed.
template <typename Step> int for_each_tab_line(int f, int n, Step step) {
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    int64_t count = 0;
    bool upward = false;
    if (!f) {
        if (int status = region_lines(count); status != TRUE) return status;
    } else {
        upward = n < 0;
        count = upward ? -int64_t{n} : n;
    }
    int32_t limit = w->dot_offset;
    bool changed = false;
    for (int64_t i = 0; i < count && w->dot_line != header; ++i) {
        if (int status = step(i == 0 ? limit : 0, changed); status != TRUE) return status;
        Line* next = upward ? w->dot_line->prev : w->dot_line->next;
        if (next == header && upward) break;
        w->dot_line = next;
        w->flags |= WIN_MOVED;
    }
    w->dot_offset = 0;
    core_state.this_flag &= ~CF_GOAL;
    if (changed) line_changed(WIN_REDRAW);
    return TRUE;
}

}  // namespace

std::string detab_text(std::string_view line, int hardtab) {
    const DrawRules rules{hardtab, draw_rules().disphigh, draw_rules().utf8};
    std::string out;
    long long column = 0;
    for (size_t i = 0; i < line.size();) {
        TextChar ch = text_char_at(line, i, rules.utf8);
        long long next = char_column_after(column, ch, rules);
        if (!ch.sequence && ch.code == '\t') out.append(static_cast<size_t>(next - column), ' ');
        else out.append(line.substr(i, static_cast<size_t>(ch.length)));
        column = next;
        i += static_cast<size_t>(ch.length);
    }
    return out;
}

std::string entab_text(std::string_view line, int hardtab) {
    const DrawRules rules{hardtab, draw_rules().disphigh, draw_rules().utf8};
    std::string text(line);
    long long column = 0;
    long long run_column = -1;  // column where the open run of blanks began (-1: none)
    size_t run_start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (run_column >= 0 && column >= run_column - run_column % hardtab + hardtab) {
            // The run reaches a tab stop: two blanks or more become one tab.
            if (i - run_start >= 2) {
                text.replace(run_start, i - run_start, 1, '\t');
                i = run_start + 1;
            }
            run_column = -1;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            long long blanks = next_tab_stop(column, hardtab) - column;
            text.replace(i, 1, static_cast<size_t>(blanks), ' ');
            c = ' ';
        }
        if (c == ' ') {
            if (run_column < 0) {
                run_column = column;
                run_start = i;
            }
        } else {
            run_column = -1;
        }
        TextChar ch = text_char_at(text, i, rules.utf8);
        column = char_column_after(column, ch, rules);
        i += static_cast<size_t>(ch.length - 1);
    }
    return text;
}

int cmd_handle_tab(int, int n) {
    if (n < 0) return FALSE;
    if (n != 1) {
        tab_state.softtab = n;
        return TRUE;
    }
    // $softtab can be set to anything: zero or less means a tab.
    int soft = tab_state.softtab;
    if (soft <= 0) return insert_chars(1, '\t');
    return insert_chars(soft - current_column() % soft, ' ');
}

namespace {

// detab-region and entab-region: each line of the region through one conversion.
int convert_tab_lines(int f, int n, std::string (*convert)(std::string_view line, int hardtab)) {
    if (in_view_mode()) return refuse_in_view_mode();
    int hardtab = draw_rules().hardtab;
    if (hardtab <= 0) return FALSE;
    return for_each_tab_line(f, n, [&](int32_t, bool& changed) {
        return set_dot_line_text(convert(window_state.current_window->dot_line->view(), hardtab), changed);
    });
}

}  // namespace

int cmd_detab_region(int f, int n) { return convert_tab_lines(f, n, detab_text); }

int cmd_entab_region(int f, int n) { return convert_tab_lines(f, n, entab_text); }

int cmd_trim_region(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    return for_each_tab_line(f, n, [&](int32_t limit, bool& changed) {
        std::string_view text = window_state.current_window->dot_line->view();
        size_t keep = text.size();
        while (keep > static_cast<size_t>(limit) && is_blank(static_cast<unsigned char>(text[keep - 1]))) --keep;
        return set_dot_line_text(text.substr(0, keep), changed);
    });
}
