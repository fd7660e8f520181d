// Start-up and quit of the real binary in a pseudo-terminal, as a user sees them:
// from the fork until the first line of a 200-line file is on the screen (or, for an
// empty file, until the first screen is complete), then ^X^C until the editor has
// ended. Both at 80x24 and 200x60, where the cost of drawing every cell shows.
// Prints the medians with the child's CPU time and page faults (exit status 1 when a
// median is over its budget). OZMIN_BENCH_BINARY names another binary to measure.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Run {
    double first_ms = 0, quit_ms = 0, cpu_ms = 0;
    long faults = 0;
};

// Reads until `marker` has come (empty: until nothing has come for 100 ms).
bool read_until(int fd, const std::string& marker, std::string& got) {
    char buf[8192];
    for (;;) {
        if (!marker.empty() && got.find(marker) != std::string::npos) return true;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, marker.empty() ? 100 : 5000) <= 0) return marker.empty();
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
    }
}

bool run_once(const std::string& file, const std::string& marker, int rows, int columns, Run& run) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    Clock::time_point start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        const char* bin = getenv("OZMIN_BENCH_BINARY") ? getenv("OZMIN_BENCH_BINARY") : OZMIN_BINARY;
        execl(bin, bin, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string got;
    bool ok = read_until(master, marker, got);
    run.first_ms = ms_since(start);
    if (marker.empty()) run.first_ms -= 100;  // the quiet time that ended it
    // Let the editor come to rest before the quit is timed.
    std::string rest;
    read_until(master, "", rest);
    Clock::time_point quit = Clock::now();
    ok = ok && write(master, "\x18\x03", 2) == 2;
    char buf[4096];
    while (read(master, buf, sizeof buf) > 0) {
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.quit_ms = ms_since(quit);
    run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.faults = usage.ru_minflt;
    close(master);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    char templ[] = "/tmp/ozmin-startup-bench-XXXXXX";
    if (!mkdtemp(templ)) return 2;
    std::string dir = templ;
    const std::string marker = "FIRST-LINE-MARKER";
    {
        std::ofstream f(dir + "/small.txt");
        f << "0000001 " << marker << " lorem ipsum dolor\n";
        for (int i = 2; i <= 200; ++i) f << i << " lorem ipsum dolor sit amet consectetur adipiscing elit\n";
        std::ofstream empty(dir + "/empty.txt");
    }
    constexpr int RUNS = 21;
    constexpr double BUDGET_MS = 8.0;  // first screen + quit
    bool over = false;
    for (auto [rows, columns] : {std::pair{24, 80}, std::pair{60, 200}}) {
        for (bool empty : {false, true}) {
            std::vector<double> total, cpu;
            std::vector<long> faults;
            for (int i = 0; i < RUNS; ++i) {
                Run r;
                if (!run_once(dir + (empty ? "/empty.txt" : "/small.txt"), empty ? "" : marker, rows, columns, r)) {
                    std::printf("run failed\n");
                    return 2;
                }
                total.push_back(r.first_ms + r.quit_ms);
                cpu.push_back(r.cpu_ms);
                faults.push_back(r.faults);
            }
            double t = median(total);
            over = over || t > BUDGET_MS;
            std::printf("%3dx%-3d %-14s first screen + quit %5.2f ms  CPU %5.2f ms  %4ld page faults  (budget %.0f ms)\n",
                        columns, rows, empty ? "empty file" : "200 lines", t, median(cpu), median(faults), BUDGET_MS);
        }
    }
    std::string cleanup = "rm -rf '" + dir + "'";
    if (std::system(cleanup.c_str()) != 0) return 2;
    return over ? 1 : 0;
}
