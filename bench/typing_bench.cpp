// Cost of one typed key at the end of a 1,000,000-line buffer against a 10-line one:
// the command boundary, the insertion and its undo record, as the editor loop does
// them for each key (without the screen update). The line number each record stores
// comes from the buffer's cache, so the large buffer must cost at most twice as much.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/command_core.h"
#include "core/editor.h"
#include "core/editor_buffers.h"
#include "core/hooks.h"
#include "core/keys.h"
#include "display/window.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

constexpr int KEYS_PER_LINE = 60;
constexpr int LINES_TYPED = 2000;  // 122,000 keys per run
constexpr int RUNS = 5;

void fill(long lines) {
    Buffer* b = text_state.current_buffer;
    b->flags &= ~BF_CHANGED;
    clear_buffer(b);
    std::string text(60, 'x');
    for (long i = 0; i < lines; ++i) (void)append_line(b, text);
    Window* w = window_state.current_window;
    w->dot_line = b->header_line->prev;  // end of the last line
    w->dot_offset = w->dot_line->used;
    w->top_line = w->dot_line;
    discard_undo(b);
    line_number(b, w->dot_line);  // the first number is a walk; typing then uses the cache
}

// Nanoseconds per key, best of RUNS.
double time_typing(long lines) {
    double best = 1e300;
    for (int run = 0; run < RUNS; ++run) {
        fill(lines);
        long keys = 0;
        auto start = std::chrono::steady_clock::now();
        for (int l = 0; l < LINES_TYPED; ++l) {
            for (int k = 0; k < KEYS_PER_LINE; ++k) {
                run_hook(hook_state.cmdhook);  // the boundary before each key
                execute_key('a' + k % 26, FALSE, 1);
                ++keys;
            }
            run_hook(hook_state.cmdhook);
            execute_key(KEY_CTRL | 'M', FALSE, 1);
            ++keys;
        }
        auto end = std::chrono::steady_clock::now();
        double ns = std::chrono::duration<double, std::nano>(end - start).count() / keys;
        best = std::min(best, ns);
    }
    return best;
}

}  // namespace

int main() {
    SessionOptions options;
    run_session(options);  // a started editor; no keys, so it returns at once
    time_typing(10);  // warm-up: the allocator and caches settle
    double large = time_typing(1000000);
    double small = time_typing(10);
    double ratio = large / small;
    std::printf("typing at the end of a 10-line buffer:        %8.1f ns/key\n", small);
    std::printf("typing at the end of a 1,000,000-line buffer: %8.1f ns/key\n", large);
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio, ratio <= 2.0 ? "OK" : "TOO SLOW");
    editor_reset_state();
    return ratio <= 2.0 ? 0 : 1;
}
