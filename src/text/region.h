// The region: the text between two positions of a buffer's visible lines, a line
// break counting as one character. Pure text: the commands choose the positions.
#pragma once
#include <cstdint>
#include <string>

struct Line;

struct Region {
    Line* line = nullptr;  // the line where the region starts
    int32_t offset = 0;    // the offset in that line where it starts
    int64_t size = 0;      // characters covered, a line break counting as one
};

// The region between the dot and the mark of a buffer whose header line is given,
// searching from the dot line outwards in both directions at once. FALSE after "Bug:
// lost mark" when the mark line is none of the buffer's visible lines.
int region_between(const Line* header, Line* dot_line, int32_t dot_offset, Line* mark_line,
                   int32_t mark_offset, Region& region);
// The region's characters, a line break as a carriage return (0x0D); at most `limit`.
std::string region_text(const Region& region, const Line* header, int64_t limit = INT64_MAX);
// The lines the region touches, counted from the start of its first line: a region
// that ends at the start of a line does not touch that line.
int64_t region_line_count(const Region& region, const Line* header);
