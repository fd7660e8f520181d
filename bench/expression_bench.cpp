// Cost of one counting line of a macro loop, "set %i &add %i 1", run as a macro runs
// it: run_macro_line tokenizes the line as it goes, finds the set command, which takes
// the name without evaluation and the value evaluated (a function whose arguments are
// a user variable and a number), and assigns it back.
// Target: at most 2 microseconds per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "top/editor.h"
#include "services/macro/command_line.h"
#include "services/macro/value.h"
#include "services/macro/variables.h"
#include "support/session.h"

namespace {

constexpr int LINES = 200000;
constexpr int RUNS = 5;
constexpr double LIMIT_NS = 2000;

double time_lines() {
    const std::string line = "set %i &add %i 1";
    double best = 1e300;
    for (int run = 0; run < RUNS; ++run) {
        init_variables();
        std::string start = "%i";
        assign_variable(find_variable(start, SCOPE_GLOBAL), "0");
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < LINES; ++i)
            if (run_macro_line(line) != TRUE) return -1;
        auto end = std::chrono::steady_clock::now();
        if (user_variable_value("i") != number_text(LINES)) return -1;
        best = std::min(best, std::chrono::duration<double, std::nano>(end - begin).count() / LINES);
    }
    return best;
}

}  // namespace

int main() {
    SessionOptions options;
    run_session(options);  // a started editor; no keys, so it returns at once
    time_lines();          // warm-up
    double ns = time_lines();
    if (ns < 0) {
        std::printf("set %%i &add %%i 1: wrong result\n");
        return 1;
    }
    std::printf("set %%i &add %%i 1: %8.1f ns/line (limit %.0f) %s\n", ns, LIMIT_NS,
                ns <= LIMIT_NS ? "OK" : "TOO SLOW");
    editor_reset_state();
    return ns <= LIMIT_NS ? 0 : 1;
}
