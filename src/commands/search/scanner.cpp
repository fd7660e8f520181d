// scan_for_match: the one scanner of the hunts, replace, incremental search and
// tags. It finds the n-th match from dot, leaves marks 10 and 11 around the last
// one (the display shows that span), puts dot at one of its ends and saves its text.
#include <algorithm>
#include <cstring>
#include <new>

#include "services/editing/case_tables.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/search/matcher.h"
#include "commands/search/search.h"
#include "text/buffer.h"

namespace {

// Runs a pattern over the buffer and records where it matched. scan_for_match gets the pattern's
// program from a small cache, lets find_match run it from dot, sets the marks and dot, and hands
// the span to save_match, which fills the last-match fields of search_state. Cursors count steps
// in the direction of the scan, so a reverse span starts at the later text, and save_match turns
// it into text order. Callers read the match from search_state, where the next successful scan
// overwrites it.
constexpr int MATCH_START_MARK = 10;
constexpr int MATCH_END_MARK = 11;

// A replace-all scans once per match, so the program of a pattern is kept while
// the pattern, the buffer's EXACT mode and the case tables stay the same.
struct CachedProgram {
    // Only the address is compared; generation tells apart different contents held at that
    // address. Null marks an unused slot, which no lookup can hit.
    const Pattern* pattern = nullptr;
    uint64_t generation = 0;
    int direction = 0;
    bool exact = false;
    // A copy, so that a later change to the global tables shows up in the comparison.
    CaseTables tables;
    Program program;
};
std::array<CachedProgram, 4> program_cache;
size_t next_cache_slot = 0;

bool same_tables(const CaseTables& a, const CaseTables& b) {
    return std::memcmp(a.lower_to_upper.data(), b.lower_to_upper.data(), 256) == 0 &&
           std::memcmp(a.upper_to_lower.data(), b.upper_to_lower.data(), 256) == 0;
}

const Program& program_for(const Pattern& pattern, int direction) {
    bool exact = text_state.current_buffer && (text_state.current_buffer->modes & MD_EXACT);
    for (CachedProgram& c : program_cache)
        if (c.pattern == &pattern && c.generation == search_state.generation && c.direction == direction &&
            c.exact == exact && same_tables(c.tables, case_tables))
            return c.program;
    // Slots are refilled in turn, so a fifth program replaces the first. A returned reference
    // keeps its meaning only until its slot is filled again.
    CachedProgram& slot = program_cache[next_cache_slot];
    next_cache_slot = (next_cache_slot + 1) % program_cache.size();
    slot.pattern = &pattern;
    slot.generation = search_state.generation;
    slot.direction = direction;
    slot.exact = exact;
    slot.tables = case_tables;
    slot.program = build_program(pattern, direction, exact, current_case_fold());
    return slot.program;
}

// Moves (line, offset) forward `distance` characters in text order.
void advance(const Line* header, Line*& line, int32_t& offset, int64_t distance) {
    // A line end counts as one character. From offset 2 in a line of 4, a distance of 5 uses up 3
    // and ends at offset 2 of the next line, if that is long enough. A distance of 2 stays at the
    // line's end.
    while (line != header && distance > line->used - offset) {
        distance -= line->used - offset + 1;
        line = line->next;
        offset = 0;
    }
    if (line != header) offset += static_cast<int32_t>(distance);
}

// `length` characters from (line, offset), line ends as 13.
std::string text_from(const Line* header, Line* line, int32_t offset, int64_t length) {
    std::string out;
    out.reserve(static_cast<size_t>(length));
    // With the lines "ab" and "cd", offset 1 and length 3 give "b", a line end and "c". At the
    // header the text ends early, even if length is not used up.
    while (length > 0 && line != header) {
        int64_t here = std::min<int64_t>(length, line->used - offset);
        out.append(line->text() + offset, static_cast<size_t>(here));
        length -= here;
        if (length > 0) {
            out += static_cast<char>(LINE_END_CHAR);
            --length;
            line = line->next;
            offset = 0;
        }
    }
    return out;
}

int save_match(const MatchSpan& span, int direction, const Line* header, int group_count) {
    SearchState& s = search_state;
    const Cursor& first = direction == FORWARD ? span.start : span.end;  // text order
    int64_t length = span.end.count - span.start.count;
    try {
        std::string match = text_from(header, first.line, first.offset, length);
        std::array<GroupSpan, MAX_GROUPS + 1> groups{};
        std::array<std::string, MAX_GROUPS + 1> texts;
        for (int n = 1; n <= group_count && n <= MAX_GROUPS; ++n) {
            int64_t distance, group_length;
            if (direction == FORWARD) {
                distance = span.open[n] - span.start.count;
                group_length = span.close[n] - span.open[n];
            } else {
                // In reverse the counts grow toward the start of the buffer, so the differences
                // are turned round. With a span from 4 to 10, open 9 and close 6, the group lies 1
                // character after the match's start and is 3 long.
                distance = span.end.count - span.open[n];
                group_length = span.open[n] - span.close[n];
            }
            // A skipped group keeps its defaults: a null line, length 0 and an empty text.
            if (distance < 0 || group_length < 0) continue;
            GroupSpan& g = groups[n];
            g.line = first.line;
            g.offset = first.offset;
            advance(header, g.line, g.offset, distance);
            g.length = group_length;
            texts[n] = text_from(header, g.line, g.offset, group_length);
        }
        s.match_line = first.line;
        s.match_offset = first.offset;
        s.match_length = length;
        s.groups = groups;
        // Must come before the move in the next statement, which gives up the contents of match.
        texts[0] = match;
        s.match = std::move(match);
        s.group_text = std::move(texts);
    } catch (const std::bad_alloc&) {
        force_message("%Out of memory");
        return ABORT;
    }
    return TRUE;
}

}  // namespace

const Pattern& active_pattern(int direction) {
    const SearchState& s = search_state;
    // The magic forms need both a pattern with more than literal text and a buffer in MAGIC mode.
    // The result refers to a member of search_state, so its address can serve as a cache key.
    bool magic = s.magical && text_state.current_buffer && (text_state.current_buffer->modes & MD_MAGIC);
    if (direction == FORWARD) return magic ? s.magic_forward : s.plain_forward;
    return magic ? s.magic_reverse : s.plain_reverse;
}

int scan_for_match(const Pattern& pattern, int direction, bool at_end, int n) {
    Window* w = window_state.current_window;
    Buffer* b = text_state.current_buffer;
    if (!w || !b || pattern.empty()) return FALSE;
    const Line* header = b->header_line;
    const Program& program = program_for(pattern, direction);
    // The count starts at 0 here, and the check for an empty match at dot relies on that.
    Cursor pos{w->dot_line, std::clamp<int32_t>(w->dot_offset, 0, w->dot_line->used), 0};
    // An empty match that is still marked at dot was found by the previous scan: it
    // is not found again, so repeated hunts for a pattern like a* move on.
    bool empty_marked_at_dot = w->mark_line[MATCH_START_MARK] == w->dot_line &&
                               w->mark_line[MATCH_END_MARK] == w->dot_line &&
                               w->mark_offset[MATCH_START_MARK] == w->dot_offset &&
                               w->mark_offset[MATCH_END_MARK] == w->dot_offset;
    while (!cursor_at_boundary(pos, header, direction)) {
        MatchSpan span;
        FindResult r = find_match(program, pos, header, span);
        if (r == FindResult::interrupted) {
            cmd_abort_command(FALSE, 1);
            return ABORT;
        }
        if (r == FindResult::not_found) return FALSE;
        if (empty_marked_at_dot && span.start.count == 0 && span.end.count == 0) {
            // Cleared so that just one match is passed over: an empty match one step further on is
            // accepted.
            empty_marked_at_dot = false;
            cursor_step(pos, header, direction);
            continue;
        }
        empty_marked_at_dot = false;
        // Mark 10 is the start in scan direction, so after a reverse scan it does not lie before
        // mark 11 in the text.
        w->mark_line[MATCH_START_MARK] = span.start.line;
        w->mark_offset[MATCH_START_MARK] = span.start.offset;
        w->mark_line[MATCH_END_MARK] = span.end.line;
        w->mark_offset[MATCH_END_MARK] = span.end.offset;
        w->flags |= WIN_MOVED;
        // at_end means the end in text order for both directions. A reverse scan with at_end false
        // picks span.end, which is the match's first character.
        const Cursor& dot = ((direction == FORWARD) == at_end) ? span.end : span.start;
        w->dot_line = dot.line;
        w->dot_offset = dot.offset;
        // Dot and the marks have already moved. The failure is passed on so that callers do not go
        // on with an incomplete record of the match.
        int saved = save_match(span, direction, header, program.group_count);
        if (saved != TRUE) return saved;
        // A count of 0 or less still finds one match. If a later match is missing, the result is
        // FALSE, but dot, the marks and the saved match stay on the last one found.
        if (--n <= 0) return TRUE;
        pos = span.end;
        cursor_step(pos, header, direction);
    }
    return FALSE;
}
