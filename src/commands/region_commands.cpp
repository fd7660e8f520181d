// The region commands: kill, copy, case changes, indent and undent.
#include "commands/region.h"

#include "services/editing/case_tables.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// Kills, copies, recases and indents the text between the dot and mark 0. get_region turns the two
// positions into a start line, an offset and a size, and the size counts each line end as one
// character. Kill hands that span to delete_chars, copy and case change walk it byte by byte, and
// indent and undent run a step on each touched line from the region's start. Kill and copy share
// one kill buffer, which kill_command_start continues or renews by the previous command's flags.
constexpr char KILLED_LINE_BREAK = 0x0D;

void move_dot(Window* w, Line* line, int32_t offset) {
    if (w->dot_line != line) w->flags |= WIN_MOVED;
    w->dot_line = line;
    w->dot_offset = offset;
}

int change_region_case(bool upper) {
    if (in_view_mode()) return refuse_in_view_mode();
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    Line* saved_line = w->dot_line;
    int32_t saved_offset = w->dot_offset;
    Line* line = region.line;
    int32_t offset = region.offset;
    bool changed = false;
    // A line end uses up one count without touching a byte. From offset 1 of "abc" with size 4,
    // the passes take b, c, the line end and the first byte of the next line.
    for (int64_t left = region.size; left > 0; --left) {
        if (offset >= line->used) {
            if (line == header) break;
            line = line->next;
            offset = 0;
            continue;
        }
        unsigned char c = line->at(offset);
        // In UTF-8 mode a byte above 127 is part of a sequence or an invalid byte:
        // the case tables change it only in byte mode.
        if ((upper ? is_lower(c) : is_upper(c)) && (c < 0x80 || !text_state.utf8)) {
            // Each record is made at the character it restores.
            w->dot_line = line;
            w->dot_offset = offset;
            // The old byte c must be recorded before the store below overwrites it.
            record_undo_char(UNDO_REPC, 1, c);
            line->text()[offset] = static_cast<char>(upper ? to_upper(c) : to_lower(c));
            changed = true;
        }
        ++offset;
    }
    // The walk moved the dot only to place the undo records, so it goes back without setting
    // WIN_MOVED.
    w->dot_line = saved_line;
    w->dot_offset = saved_offset;
    // Nothing to change leaves the buffer as unchanged as it was.
    if (changed) line_changed(WIN_REDRAW);
    return TRUE;
}

// The tab count of indent-region and undent-region: n with an argument, else 1.
bool indent_count(int f, int n, int& count) {
    count = f ? n : 1;
    // Zero is accepted: no line is edited, but the dot still travels to the line below the region.
    return count >= 0;
}

// Runs step on each line the region touches, the dot at its start, then goes down.
template <typename Step> int for_each_region_line(Step step) {
    int64_t lines = 0;
    if (int status = region_lines(lines); status != TRUE) return status;
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    bool changed = false;
    // The count was fixed before any edit, so text added or removed by step cannot change how many
    // lines are visited. The header test stops the walk at the end of the buffer.
    for (int64_t i = 0; i < lines && w->dot_line != header; ++i) {
        w->dot_offset = 0;
        int status = step(w->dot_line, changed);
        if (status != TRUE) return status;
        move_dot(w, w->dot_line->next, 0);
    }
    core_state.this_flag &= ~CF_GOAL;
    if (changed) line_changed(WIN_REDRAW);
    return TRUE;
}

}  // namespace

void kill_command_start() {
    // cmd_kill_paragraph sets CF_KILL in last_flag between its passes, so this test makes the
    // later kills add to the same buffer.
    if (!(core_state.last_flag & CF_KILL)) kill_next();
    core_state.this_flag |= CF_KILL;
}

int get_region(Region& region) {
    const Window* w = window_state.current_window;
    if (!w->mark_line[0]) {
        write_message("No mark set in this window");
        return FALSE;
    }
    return region_between(w->buffer->header_line, w->dot_line, w->dot_offset, w->mark_line[0],
                          w->mark_offset[0], region);
}

int region_lines(int64_t& count) {
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    Window* w = window_state.current_window;
    count = region_line_count(region, w->buffer->header_line);
    // The offset matters as well as the line: for_each_tab_line reads it from the dot as the limit
    // left of which the first line is not trimmed.
    move_dot(w, region.line, region.offset);
    return TRUE;
}

std::string region_value() {
    Region region;
    if (get_region(region) != TRUE) return "ERROR";
    return region_text(region, window_state.current_window->buffer->header_line, 127);
}

int cmd_kill_region(int, int) {
    if (in_view_mode()) return refuse_in_view_mode();
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    // This comes after the checks, so a refused kill leaves the kill buffers and the flags as they
    // were.
    kill_command_start();
    // The position is recorded before the dot moves to the region's start, so that undo can put
    // the dot back where the command found it.
    record_undo_char(UNDO_CPOS, 0, 0);
    move_dot(window_state.current_window, region.line, region.offset);
    return delete_chars(region.size, true);
}

// View mode is not refused here, because the buffer's text is only read.
int cmd_copy_region(int, int) {
    Region region;
    if (int status = get_region(region); status != TRUE) return status;
    kill_command_start();
    const Line* header = window_state.current_window->buffer->header_line;
    const Line* line = region.line;
    int32_t offset = region.offset;
    for (int64_t left = region.size; left > 0; --left) {
        if (offset >= line->used) {
            if (line == header) break;
            if (int status = kill_insert(false, KILLED_LINE_BREAK); status != TRUE) return status;
            line = line->next;
            offset = 0;
            continue;
        }
        if (int status = kill_insert(false, line->at(offset)); status != TRUE) return status;
        ++offset;
    }
    write_message("[region copied]");
    return TRUE;
}

int cmd_case_region_lower(int, int) { return change_region_case(false); }

int cmd_case_region_upper(int, int) { return change_region_case(true); }

int cmd_indent_region(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    int count;
    if (!indent_count(f, n, count)) return FALSE;
    bool cmode = (window_state.current_window->buffer->modes & MD_CMODE) != 0;
    // for_each_region_line has put the dot at offset 0, so the tabs go in front of the text. A
    // skipped line still counts as one of the region's lines.
    return for_each_region_line([&](Line* line, bool& changed) {
        // Preprocessor lines stay at the left margin in C mode.
        if (count == 0 || (cmode && line->used > 0 && line->at(0) == '#')) return TRUE;
        changed = true;
        return insert_chars(count, '\t');
    });
}

int cmd_undent_region(int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    int count;
    if (!indent_count(f, n, count)) return FALSE;
    return for_each_region_line([&](Line*, bool& changed) {
        const Window* w = window_state.current_window;
        // The first byte is tested again after each deletion, so a line with one leading tab loses
        // just that tab even when count is 3. An empty line is left alone, which keeps
        // delete_chars from taking its line end.
        for (int i = 0; i < count && w->dot_line->used > 0 && w->dot_line->at(0) == '\t'; ++i) {
            changed = true;
            if (int status = delete_chars(1, false); status != TRUE) return status;
        }
        return TRUE;
    });
}
