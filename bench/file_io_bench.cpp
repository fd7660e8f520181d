// Reading and saving a large file, side by side with wc -l and cp on the same file.
// Targets: reading <= 3x wc -l, saving <= 3x cp, peak memory <= 1.5x file + 16 MB.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/status.h"
#include "display/message.h"
#include "files/file_commands.h"
#include "files/file_io.h"
#include "text/line.h"
#include "support/session.h"
#include "text/buffer.h"

namespace {

constexpr long LINES = 1'000'000;
constexpr int LINE_BYTES = 60;  // with its line feed

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three runs of a shell command.
double time_command(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
        auto start = std::chrono::steady_clock::now();
        if (system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
        best = std::min(best, seconds_since(start));
    }
    return best;
}

long peak_kib() {
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    if (system(("cat " + file + " > /dev/null").c_str()) != 0) return 1;  // warm the cache
    long base_kib = peak_kib();

    double wc = time_command("wc -l " + file + " > /dev/null");
    auto start = std::chrono::steady_clock::now();
    int status = read_file_into_buffer(file);
    double read = seconds_since(start);
    long peak = peak_kib() - base_kib;
    std::string read_message = message_state.lastmesg;
    // Again into the same buffer: the allocator now reuses memory the kernel has
    // already handed over, so this shows the cost of reading apart from page faults.
    start = std::chrono::steady_clock::now();
    read_file_into_buffer(file);
    double reread = seconds_since(start);

    double cp = time_command("cp " + file + " " + copy);
    double cp_sync = time_command("cp " + file + " " + copy + " && sync " + copy);
    double save = 1e9;
    int saved = TRUE;
    for (int i = 0; i < 3 && saved == TRUE; i++) {
        text_state.current_buffer->flags |= BF_CHANGED;
        start = std::chrono::steady_clock::now();
        saved = write_buffer_to_file(file, "w");
        save = std::min(save, seconds_since(start));
    }
    std::string save_message = message_state.lastmesg;
    // The same lines through the plain output path, without temporary file or fsync.
    double plain = 1e9;
    for (int i = 0; i < 3; i++) {
        start = std::chrono::steady_clock::now();
        file_open_write(copy + ".plain", "w");
        Line* header = text_state.current_buffer->header_line;
        for (Line* l = header->next; l != header; l = l->next) file_put_line(l->text(), l->used);
        file_close();
        plain = std::min(plain, seconds_since(start));
    }
    bool same = system(("cmp -s " + file + " " + copy).c_str()) == 0;

    double peak_mb = static_cast<double>(peak) / 1024;
    double allowed_mb = 1.5 * file_mb + 16;
    std::printf("file: %ld lines, %.1f MB\n", LINES, file_mb);
    std::printf("wc -l:                 %.3f s\n", wc);
    std::printf("read (first, cold heap): %.3f s  ratio %.2f  [%s]  %s\n", read, read / wc,
                verdict(status == TRUE && read <= 3 * wc), read_message.c_str());
    std::printf("read (again, warm heap): %.3f s  ratio %.2f  [%s]\n", reread, reread / wc,
                verdict(reread <= 3 * wc));
    std::printf("cp:                    %.3f s   cp + sync: %.3f s\n", cp, cp_sync);
    std::printf("save (fsync'ed, safe): %.3f s  ratio to cp %.2f  [%s]  ratio to cp + sync %.2f  %s\n",
                save, save / cp, verdict(saved == TRUE && save <= 3 * cp), save / cp_sync,
                save_message.c_str());
    std::printf("lines written without fsync: %.3f s  ratio to cp %.2f  [%s]\n", plain, plain / cp,
                verdict(plain <= 3 * cp));
    std::printf("saved file identical to the original: %s\n", same ? "yes" : "NO");
    std::printf("peak memory for the text: %.1f MB (allowed %.1f MB)  [%s]\n", peak_mb, allowed_mb,
                verdict(peak_mb <= allowed_mb));
    std::filesystem::remove_all(dir);
    return 0;
}
