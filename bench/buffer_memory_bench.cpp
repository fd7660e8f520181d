// Peak memory of a buffer of 1,000,000 lines, built two ways, each in a fresh process:
// lines of 60 characters made with append_line, and a file of lines of 40 to 86
// characters (63 on average) read from disk. The growth of the peak resident set
// must stay within 1.5 x the text + 16 MB, and what a line costs beyond its text
// within 16 bytes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "top/editor.h"
#include "ground/status.h"
#include "services/files/file_read.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr long LINES = 1000000;
constexpr long WIDTH = 60;
constexpr double OVERHEAD_LIMIT = 16.0;  // bytes a line beyond its text

long status_kb(const char* field) { return proc_kb("/proc/self/status", field); }

// Lines of 40 to 86 characters of words, in a fixed pseudo-random order.
long make_file(const std::string& name) {
    static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                  "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "labore"};
    std::ofstream out(name);
    unsigned state = 12345;
    long text = 0;
    std::string line;
    for (long i = 0; i < LINES; ++i) {
        state = state * 1103515245u + 12345u;
        size_t width = 40 + (state >> 16) % 47;
        line.clear();
        while (line.size() < width) {
            state = state * 1103515245u + 12345u;
            line += words[(state >> 16) % 14];
            line += ' ';
        }
        line.resize(width);
        out << line << '\n';
        text += static_cast<long>(width);
    }
    return text;
}

// Reports one way of filling a buffer; true when within the limits.
bool report(const char* how, long before_kb, long after_kb, long text_bytes) {
    double text_mb = static_cast<double>(text_bytes) / 1e6;
    double growth_mb = (after_kb - before_kb) * 1024.0 / 1e6;
    double per_line = growth_mb * 1e6 / LINES;
    double overhead = per_line - static_cast<double>(text_bytes) / LINES;
    double limit_mb = 1.5 * text_mb + 16.0 * 1.048576;
    bool ok = growth_mb <= limit_mb && overhead <= OVERHEAD_LIMIT;
    std::printf("%s: %ld lines, text %.1f MB\n", how, LINES, text_mb);
    std::printf("  peak RSS before %.1f MB, after %.1f MB, growth %.1f MB (%.1f bytes/line, %.1f beyond the text)\n",
                before_kb * 1024.0 / 1e6, after_kb * 1024.0 / 1e6, growth_mb, per_line, overhead);
    std::printf("  limits 1.5 x text + 16 MB = %.1f MB, %.0f bytes/line beyond the text: %s\n", limit_mb,
                OVERHEAD_LIMIT, ok ? "OK" : "TOO MUCH");
    return ok;
}

// Runs `fill` in a child process started afresh; its verdict.
template <typename F> bool in_child(F fill) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        SessionOptions options;
        run_session(options);
        bool ok = fill();
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    bool appended = in_child([] {
        Buffer* b = find_buffer("big", true, 0);
        std::string text(WIDTH, 'x');
        long before = status_kb("VmHWM");
        for (long i = 0; i < LINES; ++i) {
            if (append_line(b, text) != TRUE) {
                std::printf("append_line failed at line %ld\n", i);
                return false;
            }
        }
        bool ok = report("append_line", before, status_kb("VmHWM"), LINES * WIDTH);
        editor_reset_state();
        return ok;
    });

    char tpl[] = "/tmp/ozmin-memory-bench-XXXXXX";
    std::string dir = mkdtemp(tpl);
    std::string file = dir + "/lines.txt";
    long text_bytes = make_file(file);
    run_program({"cat", file});  // the file is in the page cache
    bool read = in_child([&] {
        long before = status_kb("VmHWM");
        if (read_file_into_buffer(file) != TRUE) {
            std::printf("reading the file failed\n");
            return false;
        }
        bool ok = report("file read from disk", before, status_kb("VmHWM"), text_bytes);
        editor_reset_state();
        return ok;
    });
    std::filesystem::remove_all(dir);
    return appended && read ? 0 : 1;
}
