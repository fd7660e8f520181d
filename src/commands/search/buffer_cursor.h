// A position in a buffer as the scanner walks it: a line end reads as 13, the
// header line is the end of the buffer, and `count` counts the characters passed.
#pragma once
#include <array>
#include <cstdint>

#include "text/line.h"

constexpr int NO_CHAR = -1;  // read at a boundary of the buffer

struct Cursor {
    Line* line = nullptr;
    int32_t offset = 0;
    int64_t count = 0;  // characters passed since the scan began
};

// The character passed moving one step forward, or NO_CHAR at the end of the buffer.
inline int cursor_forward(Cursor& c, const Line* header) {
    if (c.line == header) return NO_CHAR;
    ++c.count;
    if (c.offset < c.line->used) return c.line->at(c.offset++);
    c.line = c.line->next;
    c.offset = 0;
    return 13;
}

// The character passed moving one step back, or NO_CHAR at the start of the buffer.
inline int cursor_backward(Cursor& c, const Line* header) {
    if (c.offset > 0) {
        ++c.count;
        return c.line->at(--c.offset);
    }
    Line* p = c.line->prev;
    if (p == header) return NO_CHAR;
    ++c.count;
    c.line = p;
    c.offset = p->used;
    return 13;
}

inline int cursor_step(Cursor& c, const Line* header, int direction) {
    return direction == 0 ? cursor_forward(c, header) : cursor_backward(c, header);
}

// The end of the buffer (forward) or the start of its first line (reverse).
inline bool cursor_at_boundary(const Cursor& c, const Line* header, int direction) {
    if (direction == 0) return c.line == header;
    return c.offset == 0 && c.line->prev == header;
}

// The case rule as a table: two characters are equal when their folds are.
struct CaseFold {
    std::array<unsigned char, 256> fold{};
};
// The fold of the current buffer's case rule (the identity in EXACT mode).
CaseFold current_case_fold();
