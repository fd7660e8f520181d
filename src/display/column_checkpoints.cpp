// Column checkpoints of long lines, kept true by the notes of line changes.
#include "display/column_checkpoints.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// A checkpoint at p rests on the bytes before p + 3 (a UTF-8 sequence starting before
// p is read up to 3 bytes past it): a change from `from` keeps the points below it by 4.
constexpr int32_t DECODE_REACH = 4;

bool same_rules(const DrawRules& a, const DrawRules& b) {
    return a.hardtab == b.hardtab && a.disphigh == b.disphigh && a.utf8 == b.utf8;
}

// The points ascend, so the first one too close to the change marks where the rest are cut. The
// search starts at the second point because {0, 0} holds for every text and the list must never be
// empty. With a change from 4099 the point at 4096 goes (4096 > 4095); with one from 4100 it
// stays.
void truncate_points(LineCheckpoints& e, int32_t from) {
    auto keep = std::find_if(e.points.begin() + 1, e.points.end(),
                             [&](const LinePoint& p) { return p.offset > from - DECODE_REACH; });
    e.points.erase(keep, e.points.end());
}

// Replays one noted change. A note without a line drops every entry; otherwise the line's entry
// loses the points the change reaches, and takes the new address if the line moved.
void apply_change(std::vector<LineCheckpoints>& lines, const LineChange& change) {
    if (!change.line) {
        lines.clear();
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].line != change.line) continue;
        truncate_points(lines[i], change.from);
        if (change.moved_to) {
            // An entry already filed under the new address would clash with the one about to be
            // renamed, so it goes first. The erase may shift the vector and leave i pointing
            // elsewhere, so the entry is looked up again by its line.
            std::erase_if(lines, [&](const LineCheckpoints& e) { return e.line == change.moved_to; });
            for (LineCheckpoints& e : lines)
                if (e.line == change.line) e.line = change.moved_to;
        } else if (change.from == 0) {
            // A change from offset 0 leaves no point but {0, 0}, so the whole entry is dropped.
            lines.erase(lines.begin() + static_cast<long>(i));
        }
        return;
    }
}

// Brings the checkpoints up to the changes noted since they were last looked at.
void sync(ColumnCheckpoints& cp) {
    LineChanges& c = text_state.line_changes;
    if (cp.seen != c.count) {
        // Replaying the held notes works only when `seen` lies between `forgotten` and `count`;
        // outside that range all entries are dropped.
        if (cp.seen > c.count || cp.seen < c.forgotten) {
            cp.lines.clear();
        } else {
            for (size_t i = 0; i < c.held; ++i)
                if (c.note(i).count > cp.seen) apply_change(cp.lines, c.note(i));
        }
        cp.seen = c.count;
    }
    // With no points kept, changes need not be counted until some are made again.
    c.watched = !cp.lines.empty();
}

// Finds or makes the entry of a line. The sync must come first, since entries are matched by line
// address and a note may rename or drop one. The reference points into cp.lines, so it lasts only
// until that vector changes.
LineCheckpoints& entry_for(const Line* line) {
    ColumnCheckpoints& cp = display_state.checkpoints;
    sync(cp);
    DrawRules rules = draw_rules();
    auto found = std::find_if(cp.lines.begin(), cp.lines.end(), [&](const LineCheckpoints& e) { return e.line == line; });
    if (found == cp.lines.end()) {
        if (cp.lines.size() >= ColumnCheckpoints::LINES_KEPT) {
            // All 16 places are taken, so the entry with the smallest last_use is overwritten.
            found = std::min_element(cp.lines.begin(), cp.lines.end(), [](const LineCheckpoints& a, const LineCheckpoints& b) {
                return a.last_use < b.last_use;
            });
        } else {
            found = cp.lines.emplace(cp.lines.end());
        }
        found->line = line;
        found->points.assign(1, LinePoint{});
        found->rules = rules;
    } else if (!same_rules(found->rules, rules)) {
        found->points.assign(1, LinePoint{});
        found->rules = rules;
    }
    found->last_use = ++cp.uses;
    // sync clears this when it finds no entries; the entry returned now depends on later changes
    // being noted.
    text_state.line_changes.watched = true;
    return *found;
}

// One more checkpoint a step past the last; false when the line ends before.
bool add_point(LineCheckpoints& e, const Line* line) {
    LinePoint at = e.points.back();
    size_t target = static_cast<size_t>(at.offset) + static_cast<size_t>(std::max(display_state.checkpoints.step, 1));
    // With step 4096, a 20000-byte ASCII line gets its last point at 16384, as the next target,
    // 20480, is past the text.
    if (target >= static_cast<size_t>(line->used)) return false;
    at.column = walk_columns(line->view(), at, target, e.rules);
    e.points.push_back(at);
    return true;
}

}  // namespace

long long walk_columns(std::string_view text, LinePoint& at, size_t end, DrawRules rules) {
    constexpr uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
    const char* bytes = text.data();
    size_t i = static_cast<size_t>(at.offset);
    long long column = at.column;
    end = std::min(end, text.size());
    while (i < end) {
        // Bytes from space to "~" take one column in every mode.
        while (i + 8 <= end) {
            uint64_t x;
            std::memcpy(&x, bytes + i, sizeof x);
            // A borrow or carry can flag a byte wrongly, but only above one that is rightly
            // flagged, so a zero result is exact. 0x1F less 0x20 sets the high bit, and DEL plus 1
            // gives 0x80.
            uint64_t below_space = (x - ONES * 0x20) & ~x & HIGHS;
            uint64_t above_tilde = ((x + ONES) | x) & HIGHS;
            if (below_space | above_tilde) break;
            i += 8;
            column += 8;
        }
        // The steps of eight may land exactly on `end`, and pass_char would then count a character
        // that starts there.
        if (i >= end) break;
        i = pass_char(text, i, column, rules);
    }
    at.offset = static_cast<int32_t>(i);
    at.column = column;
    return column;
}

long long line_column(const Line* line, int32_t offset) {
    const ColumnCheckpoints& cp = display_state.checkpoints;
    size_t end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, line->used));
    size_t step = static_cast<size_t>(std::max(cp.step, 1));
    LinePoint at;
    if (line->used < cp.long_line || end < step) return walk_columns(line->view(), at, end, draw_rules());
    LineCheckpoints& e = entry_for(line);
    // Points are added only as far as they are asked for. For offset 10000 in ASCII text they
    // reach 8192, and 1808 bytes are left to walk.
    while (static_cast<size_t>(e.points.back().offset) + step <= end && add_point(e, line)) {
    }
    auto after = std::upper_bound(e.points.begin(), e.points.end(), end,
                                  [](size_t o, const LinePoint& p) { return o < static_cast<size_t>(p.offset); });
    at = *(after - 1);
    return walk_columns(line->view(), at, end, e.rules);
}

LinePoint line_point_before_column(const Line* line, long long column) {
    if (column <= 0 || line->used < display_state.checkpoints.long_line) return {};
    LineCheckpoints& e = entry_for(line);
    // Tabs and wide characters make columns and offsets differ, so this goes by column: it adds
    // points until the last one is past the wanted column or the line ends.
    while (e.points.back().column <= column && add_point(e, line)) {
    }
    auto after = std::upper_bound(e.points.begin(), e.points.end(), column,
                                  [](long long c, const LinePoint& p) { return c < p.column; });
    return *(after - 1);
}
