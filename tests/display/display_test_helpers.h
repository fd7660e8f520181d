// Helpers of the display tests.
#pragma once
#include "text/buffer.h"
#include "text/line.h"

// The n-th line of the current buffer, counting from 0.
inline Line* line_from_top(int n) {
    Line* lp = text_state.current_buffer->header_line->next;
    while (n-- > 0) lp = lp->next;
    return lp;
}
