// Column checkpoints of long lines: the display column at character boundaries every
// few kilobytes, so the column of a position and the position of a column cost a walk
// from the checkpoint before it, not from the start of the line. They are kept for the
// lines lately asked about and forget what the line changes (text/line_changes.h)
// and the drawing rules in use make untrue.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "ground/byte_cells.h"

struct Line;

// A character boundary of a line and the display column there.
struct LinePoint {
    int32_t offset = 0;
    long long column = 0;
};

struct LineCheckpoints {
    const Line* line = nullptr;
    DrawRules rules{};
    std::vector<LinePoint> points;  // ascending; the first is {0, 0}
    uint64_t last_use = 0;
};

struct ColumnCheckpoints {
    static constexpr size_t LINES_KEPT = 16;
    int32_t step = 4096;        // bytes between checkpoints
    int32_t long_line = 16384;  // shorter lines are counted from the start
    std::vector<LineCheckpoints> lines;
    uint64_t seen = 0;  // the line-change count they are true for
    uint64_t uses = 0;
};

// The column after the characters of `text` that start before `end`, counted from
// the boundary `at`; `at` ends on the boundary where the count stopped (at or after
// `end`). The drawing rules' count, eight printable ASCII bytes at a time.
long long walk_columns(std::string_view text, LinePoint& at, size_t end, DrawRules rules);
// display_column without leading_only, in 64 bits.
long long line_column(const Line* line, int32_t offset);
// The last checkpoint of a line whose column is at most `column` ({0, 0} for a short
// line): drawing or counting from there gives what a walk from the start gives.
LinePoint line_point_before_column(const Line* line, long long column);
