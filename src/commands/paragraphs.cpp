// Paragraph motions: a paragraph ends before an empty line, a line beginning with a
// character of $paralead, or one beginning with a character of $fmtlead.
#include <string>

#include "services/editing/columns.h"
#include "commands/movement.h"
#include "ground/status.h"
#include "display/window.h"
#include "text/buffer.h"

namespace {

bool begins_with_one_of(const Line* line, const std::string& set) {
    return line->used > 0 && set.find(static_cast<char>(line->at(0))) != std::string::npos;
}

// Onto the nearest word character in the direction (or the end of the text).
void skip_to_word(bool forward) {
    bool (*step)() = forward ? movement_forward_char : movement_backward_char;
    while (!at_word_char() && step()) {
    }
}

// A pass that leaves the dot where it was has reached the end of the text: the
// remaining passes would only repeat it, which a huge count turns into a hang.
struct DotPlace {
    const Line* line;
    int32_t offset;
    bool operator==(const DotPlace&) const = default;
};

DotPlace dot_place(const Window* w) { return {w->dot_line, w->dot_offset}; }

}  // namespace

int cmd_previous_paragraph(int f, int n) {
    if (n < 0) return cmd_next_paragraph(f, negate_count(n));
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    const MovementState& m = movement_state;
    while (n-- > 0) {
        DotPlace before = dot_place(w);
        // Step back at least once, so that from the start of a paragraph the motion
        // reaches the one before instead of finding the same start again.
        if (movement_backward_char()) skip_to_word(false);
        w->dot_offset = 0;
        while (w->dot_line->prev != header && w->dot_line->used > 0 &&
               !begins_with_one_of(w->dot_line, m.paralead) &&
               !begins_with_one_of(w->dot_line->prev, m.fmtlead))
            w->dot_line = w->dot_line->prev;
        skip_to_word(true);
        if (dot_place(w) == before) break;
    }
    w->flags |= WIN_MOVED;
    return TRUE;
}

int cmd_next_paragraph(int f, int n) {
    if (n < 0) return cmd_previous_paragraph(f, negate_count(n));
    Window* w = window_state.current_window;
    Line* header = w->buffer->header_line;
    const MovementState& m = movement_state;
    while (n-- > 0) {
        DotPlace before = dot_place(w);
        skip_to_word(true);
        w->dot_offset = 0;
        if (w->dot_line != header) w->dot_line = w->dot_line->next;
        while (w->dot_line != header && w->dot_line->used > 0 &&
               !begins_with_one_of(w->dot_line, m.paralead) &&
               !begins_with_one_of(w->dot_line, m.fmtlead))
            w->dot_line = w->dot_line->next;
        if (movement_backward_char()) skip_to_word(false);
        w->dot_offset = w->dot_line->used;
        if (dot_place(w) == before) break;
    }
    w->flags |= WIN_MOVED;
    return TRUE;
}
