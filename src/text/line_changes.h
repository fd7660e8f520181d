// What changed in which line lately, for caches of what a line's leading bytes give
// (the display's column checkpoints). Every change of a line's bytes is counted and
// noted with the line and the first offset it touched; so is every line record made
// or released (its address may come back for another line) and every line whose
// leading bytes moved to a new record. A cache that saw count N learns from the notes
// after N what it must forget, and forgets everything once they no longer reach back
// that far. A change noted without its line (nullptr) may have touched any line.
// While no cache holds anything (`watched` false) nothing is counted: reading a file
// of a million lines notes nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct Line;

struct LineChange {
    const Line* line = nullptr;      // nullptr: any line may have changed
    int32_t from = 0;                // bytes from here on changed (0: all of the line)
    const Line* moved_to = nullptr;  // the bytes before `from` are now this line's
    uint64_t count = 0;              // the change count once this note was made
};

struct LineChanges {
    static constexpr size_t HELD = 16;
    bool watched = false;    // a cache holds what lines give: changes are counted
    uint64_t count = 0;      // changes so far
    uint64_t forgotten = 0;  // the changes up to this count are no longer noted
    std::array<LineChange, HELD> notes{};  // a ring: the oldest at `first`
    size_t first = 0;
    size_t held = 0;
    // The i-th note still held, the oldest first.
    const LineChange& note(size_t i) const { return notes[(first + i) % HELD]; }
};

// Counts and notes a change while `watched` (note_line_change and note_line_moved in
// text/line_internal.h test that first).
void add_line_change(const LineChange& change);
