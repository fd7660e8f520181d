// Speed of the macro interpreter on a loop of 1,000,000 iterations of a simple set:
//
//   set %i 0
//   !while &less %i 1000000
//       set %i &add %i 1
//   !endwhile
//
// Every line run counts: the !while, the set and the !endwhile of each pass.
// Target: at least 1,000,000 lines per second. While the set command is not built, a
// loop of the same shape over the lines of a buffer stands in for it (its body is a
// nop and its condition reads the next line), so the interpreter's own cost is shown.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "services/core/bindings.h"
#include "top/editor.h"
#include "top/macro/interpreter.h"
#include "services/macro/variables.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int ITERATIONS = 1000000;
constexpr int RUNS = 3;
constexpr double TARGET_LINES_PER_SECOND = 1e6;

Buffer* macro_buffer(const std::string& name, std::initializer_list<std::string_view> lines) {
    Buffer* b = find_buffer(name, true, BF_INVISIBLE);
    buffer_discard_text(b);
    for (std::string_view line : lines) (void)append_line(b, line);
    return b;
}

struct Timing {
    double seconds = 0;
    long lines = 0;  // lines run per execution
    bool ok = false;
};

Timing time_runs(Buffer* loop, long lines, bool (*check)(), void (*prepare)()) {
    Timing best;
    best.seconds = 1e300;
    best.lines = lines;
    for (int run = 0; run < RUNS; ++run) {
        prepare();
        auto begin = std::chrono::steady_clock::now();
        int status = execute_procedure_buffer(loop);
        auto end = std::chrono::steady_clock::now();
        if (status != TRUE || !check()) return {};
        best.seconds = std::min(best.seconds, std::chrono::duration<double>(end - begin).count());
    }
    best.ok = true;
    return best;
}

bool counted_to_the_end() { return user_variable_value("i") == std::to_string(ITERATIONS); }

void rewind_data() {
    Buffer* data = find_buffer("data", false, 0);
    data->dot_line = data->header_line->next;
    data->dot_offset = 0;
}

bool data_read_to_the_end() {
    Buffer* data = find_buffer("data", false, 0);
    return data->dot_line == data->header_line;
}

void report(const char* what, const Timing& t) {
    double rate = t.lines / t.seconds;
    std::printf("%s: %.0f lines/s, %.0f iterations/s (%.3f s for %ld lines; target %.0f lines/s) %s\n", what,
                rate, ITERATIONS / t.seconds, t.seconds, t.lines, TARGET_LINES_PER_SECOND,
                rate >= TARGET_LINES_PER_SECOND ? "OK" : "TOO SLOW");
}

}  // namespace

int main() {
    SessionOptions options;
    run_session(options);  // a started editor; no keys, so it returns at once

    // The loop of the target, with set.
    Buffer* loop = macro_buffer("[count]", {"set %i 0", "!while &less %i 1000000", "    set %i &add %i 1",
                                            "!endwhile"});
    long loop_lines = 1 + (ITERATIONS + 1) + ITERATIONS + ITERATIONS;
    bool set_built = find_command("set")->function != nullptr;
    Timing with_set;
    if (set_built) {
        with_set = time_runs(loop, loop_lines, counted_to_the_end, [] {});
        if (!with_set.ok) {
            std::printf("set loop: wrong result\n");
            return 1;
        }
        report("!while with set", with_set);
    } else {
        std::printf("!while with set: the set command is not built yet\n");
    }

    // The stand-in: the same shape over the lines of a buffer.
    Buffer* data = find_buffer("data", true, BF_INVISIBLE);
    for (int i = 0; i < ITERATIONS; ++i) (void)append_line(data, "x");
    Buffer* reader = macro_buffer("[read]", {"!while &not &sequal #data \"<END>\"", "    nop", "!endwhile"});
    long reader_lines = (ITERATIONS + 1) + ITERATIONS + ITERATIONS;
    Timing stand_in = time_runs(reader, reader_lines, data_read_to_the_end, rewind_data);
    if (!stand_in.ok) {
        std::printf("reading loop: wrong result\n");
        return 1;
    }
    report("!while reading a buffer, body nop", stand_in);

    editor_reset_state();
    const Timing& judged = set_built ? with_set : stand_in;
    return judged.lines / judged.seconds >= TARGET_LINES_PER_SECOND ? 0 : 1;
}
