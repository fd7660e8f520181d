// Display update cost on the in-memory terminal: a full repaint of a 200x60
// screen, and the update after typing one character. Prints CPU time per update.
#include <time.h>

#include <cstdio>
#include <string>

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

void start_editor(int rows, int columns) {
    SessionOptions options;
    options.rows = rows;
    options.columns = columns;
    run_session(options);
    std::string text;
    for (int i = 0; i < 200; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        while (line.size() < 190) line += "lorem ipsum\tdolor ";
        text += line.substr(0, 190) + "\n";
    }
    set_current_text(text);
    update_display(true);
}

}  // namespace

int main() {
    constexpr int repaints = 2000;
    start_editor(60, 200);
    double start = cpu_seconds();
    for (int i = 0; i < repaints; ++i) {
        display_state.screen_garbled = true;
        flag_all_windows();
        update_display(true);
    }
    double repaint = (cpu_seconds() - start) / repaints;

    constexpr int keys = 20000;
    Window* w = window_state.current_window;
    w->dot_offset = 20;
    update_display(true);
    (void)insert_chars(1, 'x');  // the first change also redraws the mode line ("*")
    update_display(true);
    double typing = 0;
    for (int i = 0; i < keys; ++i) {
        (void)insert_chars(1, 'x');
        double t0 = cpu_seconds();
        update_display(true);
        typing += cpu_seconds() - t0;
        // Keep the line's length steady so every pass does the same work.
        w->dot_offset -= 1;
        (void)delete_chars(1, false);
        update_display(true);
    }
    typing /= keys;

    std::printf("full repaint 200x60:            %8.1f us CPU (target < 2000 us)\n", repaint * 1e6);
    std::printf("update after typing one char:   %8.2f us CPU (target < 50 us)\n", typing * 1e6);
    return 0;
}
