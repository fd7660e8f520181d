// Display cost on one very long line (minified text, logs without line ends): the
// key typed at the end of a 10 MB and a 50 MB line with its screen update, end of
// line and start of line (^E, ^A) in turn, and a jump into the middle of the line
// as a search makes. Prints milliseconds of CPU per key, median of the keys; a key
// at the end of the line must cost at most 1 ms.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "services/core/command_core.h"
#include "top/editor.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/window.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void key(int code) {
    run_hook(hook_state.cmdhook);
    execute_key(code, FALSE, 1);
}

// Milliseconds of CPU for a key and the update after it.
double timed_key(int code) {
    double t0 = cpu_seconds();
    key(code);
    update_display(true);
    return (cpu_seconds() - t0) * 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double first_end, typing, to_start, to_end, middle, search, isearch_key;
};

Figures measure(size_t bytes, int keys) {
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    std::string text;
    text.reserve(bytes + 1);
    while (text.size() < bytes) text += words;
    text.resize(bytes);
    // Found by the searches: once at 90% of the line.
    text.replace(bytes / 10 * 9, 6, "zqmark");
    set_current_text(text + "\n");
    update_display(true);
    Figures f{};
    f.first_end = timed_key(KEY_CTRL | 'E');
    std::vector<double> typed;
    for (int i = 0; i < keys; ++i) typed.push_back(timed_key('x'));
    f.typing = median(typed);
    std::vector<double> starts, ends;
    for (int i = 0; i < keys; ++i) {
        starts.push_back(timed_key(KEY_CTRL | 'A'));
        ends.push_back(timed_key(KEY_CTRL | 'E'));
    }
    f.to_start = median(starts);
    f.to_end = median(ends);
    std::vector<double> jumps;
    Window* w = window_state.current_window;
    for (int i = 0; i < keys; ++i) {
        // Where a search puts the dot: somewhere in the middle, then a key typed there.
        w->dot_offset = static_cast<int32_t>(bytes / 2 + static_cast<size_t>(i) * 7919 % (bytes / 4));
        w->flags |= WIN_MOVED;
        jumps.push_back(timed_key(KEY_CTRL | 'F'));
    }
    f.middle = median(jumps);
    // A search from the start of the line to 90% of it, then an incremental search
    // there: the key that extends the pattern.
    key(KEY_CTRL | 'A');
    update_display(true);
    double t0 = cpu_seconds();
    type_keys("^S\n\"zqmark\"\nESC");
    f.search = (cpu_seconds() - t0) * 1e3;
    if (w->dot_offset != static_cast<int32_t>(bytes / 10 * 9 + 6)) std::printf("search: the dot is at %d (%s)\n", w->dot_offset, message_line().c_str());
    key(KEY_CTRL | 'A');
    update_display(true);
    type_keys("^XS\n\"zqmar\"");
    t0 = cpu_seconds();
    type_keys("\"k\"");
    f.isearch_key = (cpu_seconds() - t0) * 1e3;
    if (w->dot_offset != static_cast<int32_t>(bytes / 10 * 9 + 6)) std::printf("incremental search: the dot is at %d\n", w->dot_offset);
    type_keys("^G");
    return f;
}

}  // namespace

int main() {
    SessionOptions options;
    options.rows = 24;
    options.columns = 80;
    run_session(options);
    bool ok = true;
    for (size_t mb : {10, 50}) {
        Figures f = measure(mb * 1000000, 21);
        std::printf("%2zu MB line: first ^E %8.2f ms, key at the end %8.3f ms, ^A %8.3f ms, ^E %8.3f ms, "
                    "^F in the middle %8.3f ms, search to 90%% %8.2f ms, incremental search key there %8.3f ms\n",
                    mb, f.first_end, f.typing, f.to_start, f.to_end, f.middle, f.search, f.isearch_key);
        ok = ok && f.typing <= 1.0;
    }
    std::printf("key at the end of the line (limit 1 ms): %s\n", ok ? "OK" : "TOO SLOW");
    editor_reset_state();
    return ok ? 0 : 1;
}
