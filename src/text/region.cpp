#include "text/region.h"

#include <algorithm>
#include <cstdlib>

#include "ground/status.h"
#include "ground/message.h"
#include "text/line.h"

namespace {

constexpr char REGION_LINE_BREAK = 0x0D;

}  // namespace

int region_between(const Line* header, Line* dot_line, int32_t dot_offset, Line* mark_line,
                   int32_t mark_offset, Region& region) {
    if (mark_line == dot_line) {
        region.line = dot_line;
        region.offset = std::min(dot_offset, mark_offset);
        region.size = std::abs(int64_t{dot_offset} - mark_offset);
        return TRUE;
    }
    // Both directions at once, so a mark near the dot is found quickly either way.
    const Line* forward = dot_line;
    // The rest of the dot line and its break: at offset 3 of a 5-character line this is 3, so a
    // mark at offset 2 of the next line gives size 5.
    int64_t forward_count = int64_t{dot_line->used} - dot_offset + 1;
    const Line* backward = dot_line;
    int64_t backward_count = dot_offset;
    while (forward != header || backward->prev != header) {
        if (forward != header) {
            forward = forward->next;
            // Compared before the header stops this direction, so a mark on the header line is
            // found too.
            if (forward == mark_line) {
                region.line = dot_line;
                region.offset = dot_offset;
                region.size = forward_count + mark_offset;
                return TRUE;
            }
            forward_count += int64_t{forward->used} + 1;
        }
        if (backward->prev != header) {
            backward = backward->prev;
            backward_count += int64_t{backward->used} + 1;
            if (backward == mark_line) {
                region.line = mark_line;
                region.offset = mark_offset;
                region.size = backward_count - mark_offset;
                return TRUE;
            }
        }
    }
    write_message("Bug: lost mark");
    return FALSE;
}

std::string region_text(const Region& region, const Line* header, int64_t limit) {
    std::string out;
    int64_t left = std::min(region.size, limit);
    const Line* line = region.line;
    int32_t offset = region.offset;
    while (left > 0 && line) {
        if (offset >= line->used) {
            // No break is written for the header, so the text can be shorter than the size asked
            // for.
            if (line == header) break;
            out += REGION_LINE_BREAK;
            --left;
            line = line->next;
            offset = 0;
            continue;
        }
        int64_t run = std::min<int64_t>(left, line->used - offset);
        out.append(line->text() + offset, static_cast<size_t>(run));
        left -= run;
        offset += static_cast<int32_t>(run);
    }
    return out;
}

int64_t region_line_count(const Region& region, const Line* header) {
    // Measured from the start of the first line: offset 3 and size 3 in a 5-character line give 6,
    // used up by that line and its break, so the count is 1.
    int64_t t = region.size + region.offset;
    int64_t count = 0;
    for (const Line* line = region.line; t > 0 && line != header; line = line->next) {
        t -= int64_t{line->used} + 1;
        ++count;
    }
    return count;
}
