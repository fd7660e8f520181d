// Searching and replacing in a 1,000,000-line (64 MB) buffer beside grep and sed on
// the same file, and the matcher's bounds on patterns that make backtracking
// matchers explode. Targets: finding a word on the last line <= 0.5x grep -c (plain
// text and a simple MAGIC pattern); replacing 250,000 occurrences and saving <= sed.
// Every figure is the best of several runs; grep and sed are started directly (fork
// and exec, no shell).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_write.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "commands/search/search.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr long LINES = 1'000'000;
constexpr int LINE_BYTES = 64;  // with its line feed
constexpr int RUNS = 5;

double time_program(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        auto start = Clock::now();
        int status = program_exit(argv, out);  // grep exits 1 when nothing matches
        if (status != 0 && status != 1) std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
        best = std::min(best, seconds_since(start));
    }
    return best;
}

long vm_hwm_kib() { return proc_kb("/proc/self/status", "VmHWM"); }

// Every fourth line holds "word" (250,000 of them); the last line alone holds "quagga".
void make_file(const std::string& name) {
    FILE* out = std::fopen(name.c_str(), "w");
    const char* fillers[] = {"lorem ipsum dolor sit amet", "consectetur adipiscing elit",
                             "sed do eiusmod tempor", "incididunt ut labore et"};
    char line[LINE_BYTES + 8];
    for (long i = 0; i < LINES; i++) {
        const char* middle = i % 4 == 0 ? "the word is here" : fillers[i % 4];
        const char* last = i == LINES - 1 ? " quagga" : "";
        int n = std::snprintf(line, sizeof line, "%07ld %s %s%s", i, middle, fillers[(i / 4) % 4], last);
        std::memset(line + n, '.', sizeof line - static_cast<size_t>(n));
        line[LINE_BYTES - 1] = '\n';
        std::fwrite(line, 1, LINE_BYTES, out);
    }
    std::fclose(out);
}

void dot_to_top() {
    Window* w = window_state.current_window;
    w->dot_line = text_state.current_buffer->header_line->next;
    w->dot_offset = 0;
    w->mark_line[10] = w->mark_line[11] = nullptr;
}

// Best time of hunting forward from the top for the pattern; the match's line.
double time_hunt(std::string_view pattern, bool magic, int& line) {
    Buffer* b = text_state.current_buffer;
    b->modes = magic ? MD_MAGIC : 0;
    set_search_pattern(pattern);
    double best = 1e9;
    line = 0;
    for (int i = 0; i < RUNS; i++) {
        dot_to_top();
        auto start = Clock::now();
        int status = cmd_hunt_forward(FALSE, 1);
        best = std::min(best, seconds_since(start));
        if (status == TRUE) line = line_number(b, window_state.current_window->dot_line);
    }
    return best;
}

// One run of a matcher case in a child process, so its memory peak is its own.
struct Bound {
    double seconds = -1;
    long peak_kib = 0;
    int status = -1;
};

// Peak memory from here on: the kernel's peak resident size starts again at the
// present size.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename S, typename F> Bound measure(S setup, F fn) {
    Bound result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setup();
        reset_peak();
        long base = vm_hwm_kib();
        auto start = Clock::now();
        Bound r;
        r.status = fn();
        r.seconds = seconds_since(start);
        r.peak_kib = vm_hwm_kib() - base;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (pid > 0 && read(fds[0], &result, sizeof result) != sizeof result) result.status = -2;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

void set_magic_text(const std::string& text) {
    set_current_text(text);
    text_state.current_buffer->modes = MD_MAGIC;
    dot_to_top();
}

int magic_hunt(const std::string& pattern) {
    set_search_pattern(pattern);
    return cmd_hunt_forward(FALSE, 1);
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main() {
    char tpl[] = "/tmp/ozmin-search-bench-XXXXXX";
    std::string dir = mkdtemp(tpl);
    std::string file = dir + "/big.txt", saved = dir + "/saved.txt", sed_out = dir + "/sed.txt";
    make_file(file);
    double file_mb = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);

    SessionOptions options;
    run_session(options);
    run_program({"cat", file});  // the file is in the page cache
    if (read_file_into_buffer(file) != TRUE) return 1;

    std::printf("file: %ld lines, %.1f MB; best of %d runs each\n", LINES, file_mb, RUNS);
    struct Find {
        const char* label;
        const char* ours;
        bool magic;
        std::vector<std::string> grep;
    };
    const Find finds[] = {
        {"plain text", "quagga", false, {"grep", "-c", "quagga", file}},
        {"MAGIC pattern", "\\<quag+a\\>", true, {"grep", "-c", "-E", "\\<quag+a\\>", file}},
        // No literal to start from: lines without the one every match holds are passed over.
        {"MAGIC, no prefix", "[a-z]+agga\\>", true, {"grep", "-c", "-E", "[a-z]+agga\\>", file}},
    };
    bool all_ok = true;
    for (const Find& f : finds) {
        int line = 0;
        double ours = time_hunt(f.ours, f.magic, line);
        double grep = time_program(f.grep);
        bool ok = line == LINES && ours <= 0.5 * grep;
        all_ok = all_ok && ok;
        std::printf("find %-14s %-14s %7.1f ms   grep -c %7.1f ms   ratio %.2f (target <= 0.50) line %d  %s\n",
                    f.label, f.ours, ours * 1000, grep * 1000, ours / grep, line, verdict(ok));
    }

    // Replace 250,000 words and save, with undo records kept; sed on the same file.
    double replace_best = 1e9, replace_only = 1e9;
    std::string replace_message;
    int undo_records = 0;
    for (int i = 0; i < RUNS; i++) {
        text_state.current_buffer->flags &= ~BF_CHANGED;  // the last run's replacements go
        if (read_file_into_buffer(file) != TRUE) {
            std::printf("read failed: %s\n", message_state.lastmesg.c_str());
            return 1;
        }
        Buffer* b = text_state.current_buffer;
        b->modes = 0;
        dot_to_top();
        auto start = Clock::now();
        macro_state.cmdline_active = true;
        macro_state.arguments = {"word", "other"};
        int status = cmd_replace_string(FALSE, 1);
        macro_state.cmdline_active = false;
        replace_message = message_state.lastmesg;
        double replaced = seconds_since(start);
        if (status != TRUE || write_buffer_to_file(text_state.current_buffer, saved, "w") != TRUE) {
            std::printf("replace or save failed: %s\n", message_state.lastmesg.c_str());
            return 1;
        }
        replace_best = std::min(replace_best, seconds_since(start));
        replace_only = std::min(replace_only, replaced);
        undo_records = b->undo_count;
    }
    double sed = time_program({"sed", "s/word/other/g", file}, sed_out);
    bool same = run_program({"cmp", "-s", saved, sed_out});
    bool replace_ok = same && replace_best <= sed;
    all_ok = all_ok && replace_ok;
    std::printf("replace 250,000 + save  %7.1f ms (replace alone %.1f ms, %s, %d undo records)\n",
                replace_best * 1000, replace_only * 1000, replace_message.c_str(), undo_records);
    std::printf("sed 's/word/other/g'    %7.1f ms   ratio %.2f (target <= 1.00) same text: %s  %s\n",
                sed * 1000, replace_best / sed, same ? "yes" : "NO", verdict(replace_ok));

    // The matcher's bounds: time and memory on inputs that make backtracking explode.
    std::string as(100'000, 'a');
    std::string many;
    for (int i = 0; i < 60; ++i) many += "a?";
    many += std::string(60, 'a');
    struct Case {
        const char* label;
        std::string text;
        std::string pattern;
    };
    const Case cases[] = {
        {"\\(a*\\)*b on 100,000 a's", as + "\n", "\\(a*\\)*b"},
        {"a*a*...a*b (20) on 100,000 a's", as + "\n", "a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"},
        {"(a?)^60 a^60 on 100,000 a's", as + "\n", many},
        {"\\(.*\\)x on a 10 MB line", std::string(10 << 20, 'y') + "\n", "\\(.*\\)x"},
        {"a.*b.*c on a 10 MB line", std::string(10 << 20, 'a') + "\n", "a.*b.*c"},
        {"[a-z]*q on 10,000,000 a's", std::string(10'000'000, 'a') + "\n", "[a-z]*q"},
    };
    std::printf("matcher bounds (each in a fresh process):\n");
    for (const Case& c : cases) {
        Bound r = measure([&] { set_magic_text(c.text); }, [&] { return magic_hunt(c.pattern); });
        std::printf("  %-34s %8.1f ms  peak +%6ld KiB  %s\n", c.label, r.seconds * 1000, r.peak_kib,
                    r.status == FALSE ? "not found" : r.status == TRUE ? "found" : "?");
    }
    // More closures than $search can hold, straight into the compiler and scanner.
    Bound r = measure([] { set_magic_text(std::string(400, 'a') + "\n"); }, [&] {
        std::string long_pattern;
        for (int i = 0; i < 400; ++i) long_pattern += "a?";
        long_pattern += std::string(400, 'a');
        int groups = 0;
        bool magical = false;
        std::string error;
        Pattern p = compile_pattern_text(long_pattern, groups, magical, error);
        return scan_for_match(p, FORWARD, true, 1);
    });
    std::printf("  %-34s %8.1f ms  peak +%6ld KiB  %s\n", "400 closures (a?)^400 a^400", r.seconds * 1000,
                r.peak_kib, r.status == TRUE ? "found" : "?");

    std::filesystem::remove_all(dir);
    std::printf("%s\n", all_ok ? "all targets met" : "some targets MISSED");
    return 0;
}
