// Bytes the editor writes to its terminal for small steady-state edits, measured
// through a pseudo-terminal on a full 80x24 screen. Prints the figures and the
// budget of each (exit status 1 when one is over).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Child {
    pid_t pid = -1;
    int master = -1;
    std::string output;
};

// Reads until nothing has come for quiet_ms (at most 5 s); returns the bytes read.
std::string read_quiet(Child& c, int quiet_ms = 150) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buf[8192];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{c.master, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) break;
        ssize_t n = read(c.master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    c.output += got;
    return got;
}

size_t send_and_count(Child& c, const std::string& keys) {
    if (write(c.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return 0;
    return read_quiet(c).size();
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch == 0x1b) out += "\\e";
        else if (ch < 0x20) out += "^" + std::string(1, static_cast<char>(ch + 64));
        else out += static_cast<char>(ch);
    }
    return out;
}

struct Figure {
    const char* what;
    size_t worst = 0;
    size_t budget = 0;
    std::string sample;
};

}  // namespace

int main() {
    char templ[] = "/tmp/ozmin-bench-XXXXXX";
    if (!mkdtemp(templ)) return 2;
    std::string dir = templ;
    constexpr int line_length = 60;
    {
        std::ofstream f(dir + "/text.txt");
        // Varied text, so that an insertion really shifts every later cell.
        for (int i = 0; i < 40; ++i) {
            std::string line;
            for (int j = 0; j < line_length - 3; ++j) line += static_cast<char>('a' + (i + j * 7) % 26);
            f << line << (100 + i) << "\n";
        }
    }
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    Child c;
    c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) return 2;
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("HOME", dir.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        execl(OZMIN_BINARY, OZMIN_BINARY, "text.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    size_t first = read_quiet(c, 300).size();
    // The first change marks the buffer changed (its mode line is redrawn once).
    send_and_count(c, "\x05z");

    Figure end_typing{"type one character at the end of a line", 0, 12, {}};
    Figure next_line{"move the cursor to the next line", 0, 12, {}};
    Figure middle_typing{"type one character in the middle of a line", 0, 0, {}};
    for (int i = 0; i < 8; ++i) {
        send_and_count(c, "\x0e\x05");  // next line, end of line
        size_t before = c.output.size();
        size_t n = send_and_count(c, "x");
        if (n >= end_typing.worst) end_typing.sample = c.output.substr(before);
        end_typing.worst = std::max(end_typing.worst, n);
    }
    send_and_count(c, "\x1b<");  // back to the top
    for (int i = 0; i < 8; ++i) {
        size_t before = c.output.size();
        size_t n = send_and_count(c, "\x0e");
        if (n >= next_line.worst) next_line.sample = c.output.substr(before);
        next_line.worst = std::max(next_line.worst, n);
    }
    constexpr int column = 20;
    for (int i = 0; i < 8; ++i) {
        send_and_count(c, "\x0e\x01" + std::string(column, '\x06'));
        size_t before = c.output.size();
        size_t n = send_and_count(c, "y");
        if (n >= middle_typing.worst) middle_typing.sample = c.output.substr(before);
        middle_typing.worst = std::max(middle_typing.worst, n);
    }
    // Cells from the cursor to the end of the line's text, the new character included.
    middle_typing.budget = static_cast<size_t>(line_length - column + 1) + 12;

    kill(c.pid, SIGTERM);
    int status;
    waitpid(c.pid, &status, 0);
    close(c.master);
    std::filesystem::remove_all(dir);

    std::printf("first screen: %zu bytes\n", first);
    bool over = false;
    for (const Figure* f : {&end_typing, &next_line, &middle_typing}) {
        std::printf("%-46s %4zu bytes (budget %zu)%s\n    %s\n", f->what, f->worst, f->budget,
                    f->worst <= f->budget ? "" : "  OVER", printable(f->sample).c_str());
        over |= f->worst > f->budget;
    }
    return over ? 1 : 0;
}
