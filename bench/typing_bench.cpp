// Cost of one typed key at the end of a 1,000,000-line buffer against a 10-line one:
// the command boundary, the insertion and its undo record, as the editor loop does
// them for each key (without the screen update). The line number each record stores
// comes from the buffer's cache, so the large buffer must cost at most twice as much.
// Then typing (or pasting) 800,000 characters into one line: a long line grows in
// proportion to its length, so its keys must cost at most twice as much as well. And
// one counted insertion of 100,000,000 characters, for the record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "services/core/command_core.h"
#include "top/editor.h"
#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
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

// Nanoseconds per key typing `length` characters into one line of an empty buffer.
double time_long_line(long length) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        fill(0);
        auto start = std::chrono::steady_clock::now();
        for (long k = 0; k < length; ++k) {
            run_hook(hook_state.cmdhook);
            execute_key('a' + k % 26, FALSE, 1);
        }
        auto end = std::chrono::steady_clock::now();
        if (window_state.current_window->dot_offset != length) std::printf("long line: wrong length\n");
        best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / length);
    }
    return best;
}

// Milliseconds for one counted insertion of `count` characters (as ^U count x).
double time_counted(int count) {
    fill(0);
    auto start = std::chrono::steady_clock::now();
    run_hook(hook_state.cmdhook);
    execute_key('x', TRUE, count);
    auto end = std::chrono::steady_clock::now();
    if (window_state.current_window->dot_offset != count) std::printf("counted: wrong length\n");
    return std::chrono::duration<double, std::milli>(end - start).count();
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
    double long_line = time_long_line(800000);
    double long_ratio = long_line / small;
    std::printf("typing an 800,000-character line:            %8.1f ns/key\n", long_line);
    std::printf("ratio: %.2f (limit 2.00) %s\n", long_ratio, long_ratio <= 2.0 ? "OK" : "TOO SLOW");
    std::printf("counted insertion of 100,000,000 characters: %8.1f ms\n", time_counted(100000000));
    editor_reset_state();
    return ratio <= 2.0 && long_ratio <= 2.0 ? 0 : 1;
}
