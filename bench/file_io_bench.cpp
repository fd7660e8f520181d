// Reading and saving a large file, side by side with wc -l and cp on the same file.
// Targets: reading <= 3x wc -l, saving <= 3x cp, peak memory <= 1.5x file + 16 MB.
// Every figure is the best of several runs; wc and cp are started directly (fork and
// exec, no shell), so their time holds only what they do themselves plus their start.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_write.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr long LINES = 1'000'000;
constexpr int LINE_BYTES = 60;  // with its line feed
constexpr int RUNS = 5;

// Best of RUNS of the programs run one after the other.
double time_programs(const std::vector<std::vector<std::string>>& programs) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        auto start = Clock::now();
        for (const auto& argv : programs)
            if (!run_program(argv)) std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void make_file(const std::string& name) {
    FILE* out = std::fopen(name.c_str(), "w");
    char line[LINE_BYTES + 1];
    for (long i = 0; i < LINES; i++) {
        std::snprintf(line, sizeof line, "%08ld the quick brown fox jumps over the lazy dog %07ld", i, i);
        line[LINE_BYTES - 1] = '\n';
        std::fwrite(line, 1, LINE_BYTES, out);
    }
    std::fclose(out);
}

struct ColdRead {
    double seconds = 1e9;
    long peak_kib = 0;      // growth of the peak resident set
    long huge_kib = 0;      // of it in huge pages
    bool ok = false;
};

// One read into a fresh process, whose heap has not been touched: the page faults
// for the text's memory are part of the cost, as they are in a newly started editor.
ColdRead cold_read(const std::string& file) {
    ColdRead result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_NAME, "ozmin-coldread");  // to tell it apart in a profile
        long base = proc_kb("/proc/self/status", "VmHWM");
        auto start = Clock::now();
        int status = read_file_into_buffer(file);
        ColdRead r;
        r.seconds = seconds_since(start);
        r.peak_kib = proc_kb("/proc/self/status", "VmHWM") - base;
        r.huge_kib = proc_kb("/proc/self/smaps_rollup", "AnonHugePages");
        r.ok = status == TRUE;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (pid > 0 && read(fds[0], &result, sizeof result) != sizeof result) result.ok = false;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

// For comparison: a fresh process faulting in `kib` of new memory the way the line
// pool gets it (huge-page aligned, advised), one write per page and nothing else.
double fresh_memory_seconds(long kib) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        int fds[2];
        if (pipe(fds) != 0) return best;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            size_t bytes = static_cast<size_t>(kib) * 1024, huge = size_t{2} << 20;
            auto start = Clock::now();
            void* raw = mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            auto* at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + huge - 1) & ~(huge - 1));
            madvise(at, bytes, MADV_HUGEPAGE);
            for (size_t k = 0; k < bytes; k += 4096) at[k] = 1;
            double took = seconds_since(start);
            if (write(fds[1], &took, sizeof took) != sizeof took) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        double took = 1e9;
        if (pid > 0 && read(fds[0], &took, sizeof took) == sizeof took) best = std::min(best, took);
        close(fds[0]);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    return best;
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main() {
    char tpl[] = "/tmp/ozmin-bench-XXXXXX";
    std::string dir = mkdtemp(tpl);
    std::string file = dir + "/big.txt", copy = dir + "/copy.txt";
    make_file(file);
    double file_mb = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);

    SessionOptions options;
    run_session(options);
    if (!run_program({"cat", file})) return 1;  // the file is in the page cache

    // Side by side: wc -l, then the editor's reads of the same file.
    double wc = time_programs({{"wc", "-l", file}});
    ColdRead cold;
    for (int i = 0; i < RUNS; i++) {
        ColdRead r = cold_read(file);
        if (!r.ok) cold.ok = false;
        if (i == 0 || r.seconds < cold.seconds) cold = r;
        cold.peak_kib = std::max(cold.peak_kib, r.peak_kib);
    }
    double fresh = fresh_memory_seconds(cold.peak_kib);
    read_file_into_buffer(file);  // this process's heap now holds a buffer's worth
    std::string read_message = message_state.lastmesg;
    // Again into the same buffer: its old lines go and their memory is reused, as when
    // a file is read anew in a running editor.
    double warm = 1e9;
    int warm_status = TRUE;
    for (int i = 0; i < RUNS; i++) {
        auto start = Clock::now();
        if (read_file_into_buffer(file) != TRUE) warm_status = FALSE;
        warm = std::min(warm, seconds_since(start));
    }

    double cp = time_programs({{"cp", file, copy}});
    double cp_sync = time_programs({{"cp", file, copy}, {"sync", copy}});
    double save = 1e9;
    int saved = TRUE;
    for (int i = 0; i < RUNS && saved == TRUE; i++) {
        text_state.current_buffer->flags |= BF_CHANGED;
        auto start = Clock::now();
        saved = write_buffer_to_file(text_state.current_buffer, file, "w");
        save = std::min(save, seconds_since(start));
    }
    std::string save_message = message_state.lastmesg;
    // The same lines through the plain output path, without temporary file or fsync.
    double plain = 1e9;
    for (int i = 0; i < RUNS; i++) {
        auto start = Clock::now();
        file_open_write(copy + ".plain", "w");
        Line* header = text_state.current_buffer->header_line;
        for (Line* l = header->next; l != header; l = l->next) file_put_line(l->text(), l->used);
        file_close();
        plain = std::min(plain, seconds_since(start));
    }
    bool same = run_program({"cmp", "-s", file, copy}) && run_program({"cmp", "-s", file, copy + ".plain"});

    double peak_mb = static_cast<double>(cold.peak_kib) / 1024;
    double allowed_mb = 1.5 * file_mb + 16;
    std::printf("file: %ld lines, %.1f MB; best of %d runs each\n", LINES, file_mb, RUNS);
    std::printf("wc -l:                   %.3f s\n", wc);
    std::printf("read (fresh process):    %.3f s  ratio %.2f  [%s]  %s\n", cold.seconds,
                cold.seconds / wc, verdict(cold.ok && cold.seconds <= 3 * wc), read_message.c_str());
    std::printf("  of which at least the kernel's handing over of %.0f MB fresh memory: %.3f s\n",
                static_cast<double>(cold.peak_kib) / 1024, fresh);
    std::printf("read (again, same buffer): %.3f s  ratio %.2f  [%s]\n", warm, warm / wc,
                verdict(warm_status == TRUE && warm <= 3 * wc));
    std::printf("cp:                      %.3f s   cp + sync: %.3f s\n", cp, cp_sync);
    std::printf("save (fsync'ed, safe):   %.3f s  ratio to cp %.2f  [%s]  ratio to cp + sync %.2f  %s\n",
                save, save / cp, verdict(saved == TRUE && save <= 3 * cp), save / cp_sync,
                save_message.c_str());
    std::printf("lines written without fsync: %.3f s  ratio to cp %.2f  [%s]\n", plain, plain / cp,
                verdict(plain <= 3 * cp));
    std::printf("saved files identical to the original: %s\n", same ? "yes" : "NO");
    std::printf("peak memory for the text: %.1f MB (allowed %.1f MB, %.0f MB in huge pages)  [%s]\n",
                peak_mb, allowed_mb, static_cast<double>(cold.huge_kib) / 1024,
                verdict(peak_mb <= allowed_mb));
    std::filesystem::remove_all(dir);
    return 0;
}
