// Fence matching: goto-matching-fence, the flash after a closing fence is typed in C
// mode, and the search both share. A line end reads as the character 13.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "commands/indentation.h"
#include "services/core/command_core.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/window.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int LINE_END_CHAR = 13;

struct FencePair {
    int fence;
    int partner;
    int direction;  // +1 forward, -1 backward
};

constexpr FencePair fence_pairs[] = {
    {'(', ')', 1}, {'[', ']', 1}, {'{', '}', 1}, {')', '(', -1}, {']', '[', -1}, {'}', '{', -1},
};

const FencePair* pair_of(int c) {
    for (const FencePair& p : fence_pairs)
        if (p.fence == c) return &p;
    return nullptr;
}

int char_at(const FencePlace& at) {
    return at.offset < at.line->used ? at.line->at(at.offset) : LINE_END_CHAR;
}

// Reads a line as C text: strings and character literals end at their quote or at
// the line end; a // comment runs to the line end. Comments between /* and */ are not
// known. fn(offset, quoted) for each byte; the state after the last byte is returned.
template <typename F> bool scan_c_quotes(const Line* line, int32_t end, F fn) {
    int open = 0;        // the quote of an open string or literal
    bool comment = false;
    for (int32_t i = 0; i < end; ++i) {
        int c = line->at(i);
        if (comment) {
            fn(i, true);
        } else if (open) {
            fn(i, true);
            if (c == '\\' && i + 1 < end) fn(++i, true);
            else if (c == open) open = 0;
        } else if (c == '"' || c == '\'') {
            open = c;
            fn(i, true);
        } else if (c == '/' && i + 1 < line->used && line->at(i + 1) == '/') {
            comment = true;
            fn(i, true);
        } else {
            fn(i, false);
        }
    }
    return open != 0 || comment;
}

// Whether a fence at this offset is inside a string, a literal or a comment.
bool quoted_at(const FencePlace& at) {
    return scan_c_quotes(at.line, std::min<int32_t>(at.offset, at.line->used), [](int32_t, bool) {});
}

// The quoted bytes of the line last asked about.
class QuoteMemo {
public:
    bool quoted(const FencePlace& at) {
        if (at.line != line_) {
            line_ = at.line;
            bytes_.assign(static_cast<size_t>(at.line->used), false);
            scan_c_quotes(at.line, at.line->used, [&](int32_t i, bool q) { bytes_[static_cast<size_t>(i)] = q; });
        }
        return at.offset < at.line->used && bytes_[static_cast<size_t>(at.offset)];
    }

private:
    const Line* line_ = nullptr;
    std::vector<bool> bytes_;
};

bool c_mode() { return (window_state.current_window->buffer->modes & MD_CMODE) != 0; }

const Line* header() { return window_state.current_window->buffer->header_line; }

// One character forward or back, crossing line ends; false at the buffer's ends (the
// start of the first line, the end of the last line).
bool step(FencePlace& at, int direction) {
    if (direction < 0) {
        if (at.offset > 0) {
            --at.offset;
            return true;
        }
        if (at.line->prev == header()) return false;
        at.line = at.line->prev;
        at.offset = at.line->used;
        return true;
    }
    if (at.offset < at.line->used) {
        ++at.offset;
        return true;
    }
    if (at.line->next == header() || at.line == header()) return false;
    at.line = at.line->next;
    at.offset = 0;
    return true;
}

// The partner of pair.fence from `from` (exclusive) at depth 1.
bool find_partner(FencePlace from, const FencePair& pair, const Line* limit, bool skip_quoted, FencePlace& found) {
    QuoteMemo memo;
    int depth = 1;
    FencePlace at = from;
    while (step(at, pair.direction)) {
        if (at.line == limit) return false;
        int c = char_at(at);
        if (c != pair.fence && c != pair.partner) continue;
        if (skip_quoted && memo.quoted(at)) continue;
        depth += c == pair.fence ? 1 : -1;
        if (depth == 0) {
            found = at;
            return true;
        }
    }
    return false;
}

// In C mode a fence outside quotes skips the quoted ones; a fence inside quotes is
// matched among all fences.
bool skips_quoted(const FencePlace& at) { return c_mode() && !quoted_at(at); }

// The cursor rests on the partner for $tpause updates of about a tenth of a second,
// ended at once by a key typed meanwhile. A keyboard macro being played shows nothing.
void rest_cursor() {
    using namespace std::chrono;
    if (core_state.macro_mode == MACRO_PLAY) return;
    for (int i = 0; i < terminal().tpause; ++i) {
        update_display(false);
        auto until = steady_clock::now() + milliseconds(100);
        while (steady_clock::now() < until) {
            if (terminal().type_ahead()) return;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
}

}  // namespace

bool find_opening_fence(FencePlace fence, int close, const Line* limit, FencePlace& found) {
    const FencePair* pair = pair_of(close);
    if (!pair || pair->direction > 0) return false;
    return find_partner(fence, *pair, limit, skips_quoted(fence), found);
}

int cmd_goto_matching_fence(int, int) {
    Window* w = window_state.current_window;
    FencePlace at{w->dot_line, w->dot_offset};
    const FencePair* pair = w->dot_line == header() ? nullptr : pair_of(char_at(at));
    FencePlace found;
    if (!pair || !find_partner(at, *pair, nullptr, skips_quoted(at), found)) {
        sound_bell();
        return FALSE;
    }
    w->dot_line = found.line;
    w->dot_offset = found.offset;
    w->flags |= WIN_MOVED;
    return TRUE;
}

int flash_matching_fence(int c) {
    update_display(false);
    Window* w = window_state.current_window;
    FencePlace typed{w->dot_line, w->dot_offset};
    // Only a partner on the screen is shown: the search stops above the top line.
    const Line* limit = w->top_line ? static_cast<const Line*>(w->top_line->prev) : nullptr;
    FencePlace found;
    if (!step(typed, -1) || char_at(typed) != c || !find_opening_fence(typed, c, limit, found)) return TRUE;
    Line* saved_line = w->dot_line;
    int32_t saved_offset = w->dot_offset;
    w->dot_line = found.line;
    w->dot_offset = found.offset;
    w->flags |= WIN_MOVED;
    rest_cursor();
    w->dot_line = saved_line;
    w->dot_offset = saved_offset;
    w->flags |= WIN_MOVED;
    return TRUE;
}
