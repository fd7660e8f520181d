// Helpers shared by the line primitives: capacity policy, linking with the line-number
// cache kept right, and walks over every position that may point into a line.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/buffer.h"
#include "text/line.h"
#include "text/view.h"

// Lines up to this long grow in 16-byte steps; longer ones by half their length, so
// typing into a very long line does not copy it every 16 characters.
constexpr int32_t LINE_STEP_GROWTH_MAX = 1024;

// Capacity for typing and growth of a line of `used` bytes: the need rounded up to a
// multiple of 16, or at least half as much again as a long line holds. Callers have
// refused needs above LINE_MAX_LENGTH, so the result fits.
inline int32_t line_round_capacity(int64_t needed, int64_t used = 0) {
    if (used > LINE_STEP_GROWTH_MAX)
        needed = std::max(needed, std::min(used + used / 2, int64_t{LINE_MAX_LENGTH}));
    return static_cast<int32_t>((needed + 15) & ~int64_t{15});
}
// True (after "%Line too long") when a line of this length may not be made.
bool line_too_long(int64_t length);
// A new unlinked line of the given capacity with used 0; nullptr after "%Out of memory".
// Its capacity never changes afterwards: line_release finds the pool class from it.
Line* line_alloc_capacity(int32_t capacity);
// Shortens a line's text to `used` bytes (already moved into place). A line that
// stored no capacity may start to, so its text may move: take text() afterwards.
void line_set_used(Line* line, int32_t used);
void line_unlink(Line* line);

// The cache of buffer b now knows `line` has `number`.
void line_cache_set(Buffer* b, Line* line, int32_t number);
// `replacement` took the place of `old` in b's list.
void line_cache_replace(Buffer* b, Line* old, Line* replacement);
// Links `line` before `before`, both in b, keeping b's cache right.
void line_link_before_in(Buffer* b, Line* line, Line* before);
// line_free for a line known to belong to b.
void line_free_in(Buffer* b, Line* line);
// Puts `replacement` (unlinked) in the place of `old` in b's list; old is unlinked.
void line_replace_in(Buffer* b, Line* old, Line* replacement);

// Bytes of `line` from `from` on changed (a line made or released: from 0; nullptr:
// any line may have changed).
inline void note_line_change(const Line* line, int32_t from) {
    if (text_state.line_changes.watched) add_line_change({line, line ? std::max(from, 0) : 0, nullptr, 0});
}
// The first `kept` bytes of `line` are now those of `to`, which takes its place.
inline void note_line_moved(const Line* line, int32_t kept, const Line* to) {
    if (text_state.line_changes.watched) add_line_change({line, std::max(kept, 0), to, 0});
}

// line_changed for a primitive that notes itself which bytes of which line changed
// (note_line_change, note_line_moved).
void line_changed_noted(int flag);

// Inserts bytes at the dot exactly as given (0x0D stays a byte), as insert_chars does
// for one repeated byte; one INSC record covers them.
[[nodiscard]] int line_insert_bytes(std::string_view bytes);

// fn(line, offset, is_current_dot) for the dot and set marks of every view of b and
// for b's saved dot and marks: the only positions that may point into b's lines.
template <typename F> void line_for_each_position(Buffer* b, F fn) {
    View* current = text_state.current_view;
    for (View* v = b->views; v; v = v->next_view) {
        fn(v->dot_line, v->dot_offset, v == current);
        for (int i = 0; i < NUM_MARKS; ++i)
            if (v->mark_line[i]) fn(v->mark_line[i], v->mark_offset[i], false);
    }
    fn(b->dot_line, b->dot_offset, false);
    for (int i = 0; i < NUM_MARKS; ++i)
        if (b->mark_line[i]) fn(b->mark_line[i], b->mark_offset[i], false);
}

// Every view of b whose top line is `from` gets `to`.
inline void line_move_top_lines(Buffer* b, Line* from, Line* to) {
    for (View* v = b->views; v; v = v->next_view)
        if (v->top_line == from) v->top_line = to;
}
