// Narrowing: the lines outside a range of a buffer are taken out of its line list,
// so nothing that walks the list sees them, and put back in their order on widening.
// Only the lists change; the caller moves the positions that pointed at hidden lines.
#pragma once

struct Buffer;
struct Line;

// Keeps the lines from `first` up to, not including, `end` (a later line, or the header
// line to keep everything below); the lines above go to narrow_top and those from
// `end` on to narrow_bottom, each a chain linked by next and ended by nullptr.
// Sets BF_NARROWED.
void narrow_lines(Buffer* buffer, Line* first, Line* end);
// Links the hidden chains back above and below the visible lines; clears BF_NARROWED.
void widen_lines(Buffer* buffer);
