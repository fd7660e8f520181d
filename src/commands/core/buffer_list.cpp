// The "[Buffers]" listing.
#include <string>
#include <vector>

#include "commands/core/buffer_commands.h"
#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "ground/byte_cells.h"
#include "display/display.h"
#include "text/buffer.h"

namespace {

// Right-aligned in at least `width` columns; a wider value takes what it needs.
std::string right_aligned(long long value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// The columns the listing line takes when shown: names in UTF-8 may take fewer
// columns than bytes (or, wide, more).
size_t shown_columns(const std::string& s) { return static_cast<size_t>(text_columns(s, draw_rules())); }

void pad_to(std::string& s, size_t column) {
    // Padding counts columns, not bytes: a text of 10 bytes that shows in 9 columns gets one blank
    // more than its size suggests.
    size_t shown = shown_columns(s);
    if (shown < column) s.append(column - shown, ' ');
}

std::string mode_field(int modes) {
    std::string s;
    // One place per mode, lowest bit first, with a dot for a mode that is off, so the field has
    // the same width for every buffer.
    for (int i = 0; i < MODE_COUNT; ++i) s += (modes & (1 << i)) ? mode_letters[i] : '.';
    return s;
}

long long buffer_size(const Buffer* b) {
    long long size = 0;
    // The extra 1 counts each line's break: lines of 3 and 5 bytes give 10. The header line closes
    // the ring and is not counted, so a buffer without lines gives 0.
    for (const Line* l = b->header_line->next; l != b->header_line; l = l->next) size += l->used + 1;
    return size;
}

std::string buffer_listing_line(const Buffer* b) {
    std::string s;
    // These four places stand under the heading ACTN, one letter for each mark.
    s += b->active ? '@' : ' ';
    s += (b->flags & BF_CHANGED) ? '*' : ' ';
    s += (b->flags & BF_TRUNCATED) ? '#' : ' ';
    s += (b->flags & BF_NARROWED) ? '<' : ' ';
    s += ' ';
    s += mode_field(b->modes);
    s += ' ';
    s += right_aligned(buffer_size(b), 7);
    s += ' ';
    s += b->name;
    s += ' ';
    if (!b->file_name.empty()) {
        // Column 41 is where the heading puts File: 4 + 1 + 11 + 1 + 7 + 1 + 15 + 1. A longer
        // buffer name pushes the file name to the right instead of being cut.
        pad_to(s, 41);
        s += b->file_name;
    }
    if (display_state.dispundo) {
        // A file name reaching past column 50 still leaves a blank before the numbers.
        if (shown_columns(s) >= 50) s += ' ';
        pad_to(s, 50);
        s += right_aligned(b->last_used, 5);
        std::string count = right_aligned(b->undo_count, 7);
        if (count.size() > 7) s += ' ';
        s += count;
    }
    return s;
}

}  // namespace

int make_buffer_list(bool all) {
    Buffer* list = find_buffer("[Buffers]", true, BF_INVISIBLE);
    if (!list) return FALSE;
    list->flags &= ~BF_CHANGED;
    int status = clear_buffer(list);
    if (status != TRUE) return status;
    // Without a file name the listing's own row, when shown, has an empty File column.
    list->file_name.clear();
    // All rows are built before the first is appended, because appending changes a buffer that may
    // itself be listed; its size is thus taken before the new rows go in.
    std::vector<std::string> lines;
    lines.push_back("ACTN   Modes        Size Buffer          File");
    lines.push_back("---- ----------- ------- --------------- ----");
    // Five blanks, for the four marks and the gap, put the global modes under the buffers' mode
    // fields.
    lines.push_back("     " + mode_field(text_state.gmode) + "         Global Modes");
    for (const Buffer* b = text_state.buffer_list; b; b = b->next)
        if (all || !(b->flags & BF_INVISIBLE)) lines.push_back(buffer_listing_line(b));
    for (const std::string& s : lines)
        if (append_line(list, s) != TRUE) return FALSE;
    return TRUE;
}
