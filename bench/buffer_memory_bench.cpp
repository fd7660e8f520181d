// Peak memory of a buffer of 1,000,000 lines of 60 characters built with append_line:
// the growth of the peak resident set must stay within 1.5 x the text + 16 MB.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "core/editor.h"
#include "core/status.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr long LINES = 1000000;
constexpr long WIDTH = 60;

long status_kb(const char* field) { return proc_kb("/proc/self/status", field); }

}  // namespace

int main() {
    SessionOptions options;
    run_session(options);
    Buffer* b = find_buffer("big", true, 0);
    std::string text(WIDTH, 'x');
    long before = status_kb("VmHWM");
    for (long i = 0; i < LINES; ++i) {
        if (append_line(b, text) != TRUE) {
            std::printf("append_line failed at line %ld\n", i);
            return 1;
        }
    }
    long after = status_kb("VmHWM");
    double text_mb = LINES * WIDTH / 1e6;
    double growth_mb = (after - before) * 1024.0 / 1e6;
    double limit_mb = 1.5 * text_mb + 16.0 * 1.048576;
    std::printf("lines: %ld of %ld characters, text %.1f MB\n", LINES, WIDTH, text_mb);
    std::printf("peak RSS before %.1f MB, after %.1f MB, growth %.1f MB (%.1f bytes/line)\n",
                before * 1024.0 / 1e6, after * 1024.0 / 1e6, growth_mb, growth_mb * 1e6 / LINES);
    std::printf("limit 1.5 x text + 16 MB = %.1f MB: %s\n", limit_mb, growth_mb <= limit_mb ? "OK" : "TOO MUCH");
    editor_reset_state();
    return growth_mb <= limit_mb ? 0 : 1;
}
