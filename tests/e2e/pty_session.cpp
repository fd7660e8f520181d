// The pseudo-terminal harness.
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

// libvterm calls this while pty_pump feeds it output. The user pointer is the session that
// pty_start registered, so that object must stay at one address until pty_stop frees the terminal.
// Returning 1 reports the property as handled.
int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* s = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) s->altscreen = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE && value->string) s->title = value->string;
    if (prop == VTERM_PROP_MOUSE) s->mouse_mode = value->number;
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = value->boolean != 0;
    return 1;
}

int on_bell(void* user) {
    ++static_cast<PtySession*>(user)->bells;
    return 1;
}

VTermScreenCallbacks screen_callbacks() {
    VTermScreenCallbacks cb{};
    cb.settermprop = on_termprop;
    cb.bell = on_bell;
    return cb;
}
// libvterm keeps the pointer to this table and does not copy it, so the table has to outlive every
// session.
const VTermScreenCallbacks callbacks = screen_callbacks();

// Encodes one code point as UTF-8, choosing the length by its size. 0xE9 takes the two-byte
// branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Looks for the editor's end without waiting. Once the status has been taken, or when there is no
// pipe, it does nothing, so pty_pump can call it each time.
void check_exit(PtySession& s) {
    if (s.exited || s.status_pipe < 0) return;
    int status = 0;
    pollfd p{s.status_pipe, POLLIN, 0};
    // A leader that died without reporting makes the pipe readable at its end; read then returns 0
    // and the session does not count as exited.
    if (poll(&p, 1, 0) > 0 && read(s.status_pipe, &status, sizeof status) == sizeof status) {
        s.exited = true;
        s.wait_status = status;
        int ignored;
        // The leader exits right after writing the status, so this wait is short. Clearing the pid
        // keeps pty_stop from signalling a number the system may have given to another process.
        waitpid(s.leader, &ignored, 0);
        s.leader = -1;
    }
}

// The session leader: starts the editor as the foreground job, as a shell does
// (so that job-control stops work), and reports its end.
[[noreturn]] void run_leader(PtySession& s, const PtyOptions& o, int pid_fd, int status_fd) {
    int slave = dup(s.slave);
    close(s.slave);
    // Starts a new session with the terminal as its controlling terminal and as descriptors 0 to
    // 2. The editor inherits these, and the tcsetpgrp call below depends on them.
    if (login_tty(slave) != 0) _exit(126);
    pid_t editor = fork();
    if (editor < 0) _exit(126);
    if (editor == 0) {
        setpgid(0, 0);
        // The new group is still in the background here, and tcsetpgrp from a background group
        // raises SIGTTOU, which would stop the process before it runs the editor.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        // Only the terminal is open, as under a login shell: descriptors the test
        // run inherited must not look like ones the editor leaked to its children.
        close_range(3, ~0U, 0);
        if (chdir(s.directory.c_str()) != 0) _exit(126);
        setenv("HOME", s.directory.c_str(), 1);
        setenv("TERM", o.term.c_str(), 1);
        unsetenv("NO_COLOR");
        unsetenv("LINES");
        unsetenv("COLUMNS");
        // The locale decides the character mode: byte mode unless a test asks for
        // another locale, whatever the environment of the test run.
        setenv("LC_ALL", "C", 1);
        // Applied after the fixed settings, so a test can replace HOME, TERM or LC_ALL too.
        for (const auto& [name, value] : o.environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> args = {o.program};
        args.insert(args.end(), o.args.begin(), o.args.end());
        std::vector<char*> argv;
        // The pointers refer into the strings of args, which must not change or grow from here
        // until execv.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A suite started in the background (SIGINT and SIGQUIT ignored) or with
        // signals blocked must not hand that on: the editor starts as from a shell.
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execv does not search PATH, so the program must be given as a path. If it fails, the
        // session ends with exit code 127, as in a shell.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Parent and child both set the group, since either may run first. The pid is written only
    // afterwards, so whoever receives it finds the editor in its own group.
    setpgid(editor, editor);
    if (write(pid_fd, &editor, sizeof editor) != sizeof editor) _exit(126);
    close(pid_fd);
    int status = 0;
    // Without WUNTRACED a stopped editor does not end this wait; pty_wait_stopped detects stops
    // through /proc instead.
    while (waitpid(editor, &status, 0) < 0 && errno == EINTR) {
    }
    if (write(status_fd, &status, sizeof status) != sizeof status) _exit(126);
    _exit(0);
}

}  // namespace}  // namespace

// Returns false as soon as a step fails; what s already holds by then stays there for pty_stop to
// release.
bool pty_start(PtySession& s, const PtyOptions& o) {
    char templ[] = "/tmp/ozmin-e2e-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        return false;
    }
    s.directory = templ;
    for (const auto& [name, text] : o.files) {
        std::ofstream f(s.directory + "/" + name, std::ios::binary);
        f << text;
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.columns);
    // The size is set before the editor exists, so its first query already sees the requested rows
    // and columns.
    if (openpty(&s.master, &s.slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        return false;
    }
    fcntl(s.master, F_SETFD, FD_CLOEXEC);
    // Taken before the editor can change anything, as the reference for comparing modes later.
    tcgetattr(s.slave, &s.initial_modes);
    s.rows = o.rows;
    s.columns = o.columns;
    s.vterm = vterm_new(o.rows, o.columns);
    vterm_set_utf8(s.vterm, 1);
    s.screen = vterm_obtain_screen(s.vterm);
    vterm_screen_set_callbacks(s.screen, &callbacks, &s);
    vterm_screen_enable_altscreen(s.screen, 1);
    vterm_screen_reset(s.screen, 1);

    int pid_pipe[2], status_pipe[2];
    if (pipe2(pid_pipe, O_CLOEXEC) != 0 || pipe2(status_pipe, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return false;
    }
    s.leader = fork();
    if (s.leader < 0) {
        std::perror("fork");
        return false;
    }
    if (s.leader == 0) run_leader(s, o, pid_pipe[1], status_pipe[1]);
    // With the parent's write ends closed, a leader that dies early shows as end of file at once;
    // otherwise the poll below would sit out its 5 seconds.
    close(pid_pipe[1]);
    close(status_pipe[1]);
    s.status_pipe = status_pipe[0];
    pid_t editor = -1;
    pollfd p{pid_pipe[0], POLLIN, 0};
    // The pid proves only that the fork worked. A program that cannot be executed shows up later,
    // as an exit.
    if (poll(&p, 1, 5000) <= 0 || read(pid_pipe[0], &editor, sizeof editor) != sizeof editor) {
        close(pid_pipe[0]);
        std::fprintf(stderr, "the editor could not be started\n");
        return false;
    }
    close(pid_pipe[0]);
    s.pid = editor;
    return true;
}

// Reads output into both s.output and the emulated screen for up to ms milliseconds, then checks
// for the editor's end. With ms = 0 it takes just what is ready. Waiting output is read even after
// the time is up, because the continue skips the time check.
void pty_pump(PtySession& s, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    char buf[8192];
    while (true) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        pollfd p{s.master, POLLIN, 0};
        int r = poll(&p, 1, left > 0 ? left : 0);
        if (r > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(s.master, buf, sizeof buf);
            if (n > 0) {
                s.output.append(buf, static_cast<size_t>(n));
                vterm_input_write(s.vterm, buf, static_cast<size_t>(n));
                continue;
            }
        }
        if (left <= 0) break;
        if (r == 0) break;
        if (r < 0 && errno != EINTR) break;
    }
    check_exit(s);
}

void pty_send(PtySession& s, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(s.master, bytes.data(), bytes.size());
        if (n <= 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        // Draining between partial writes keeps the editor from blocking on a full output queue
        // while this side waits for it to read.
        pty_pump(s, 0);
    }
}

// Blank cells become spaces and trailing ones are cut, so an empty row gives "". Only the first
// character of a cell is used; pty_cell_text also returns combining marks.
std::string pty_row(PtySession& s, int row) {
    std::string out;
    for (int c = 0; c < s.columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(s.screen, VTermPos{row, c}, &cell);
        // The right half of a wide glyph holds no character of its own.
        if (cell.width == 0 || cell.chars[0] == 0xFFFFFFFFu) continue;
        append_utf8(out, cell.chars[0] ? cell.chars[0] : ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A blank cell gives 0 here, not a space as in pty_row.
unsigned pty_cell(PtySession& s, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.screen, VTermPos{row, column}, &cell);
    return cell.chars[0];
}

std::string pty_cell_text(PtySession& s, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.screen, VTermPos{row, column}, &cell);
    std::string out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(out, cell.chars[i]);
    return out;
}

int pty_cell_width(PtySession& s, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.screen, VTermPos{row, column}, &cell);
    return cell.width;
}

bool pty_cell_reverse(PtySession& s, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.screen, VTermPos{row, column}, &cell);
    return cell.attrs.reverse;
}

std::string pty_screen(PtySession& s) {
    std::string out;
    for (int r = 0; r < s.rows; ++r) out += pty_row(s, r) + "\n";
    return out;
}

// Looks before it pumps, so text already on the screen succeeds at once, even if it is left from
// an earlier command. Text that wraps onto a second row is not found.
bool pty_wait_for_text(PtySession& s, std::string_view text, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        for (int r = 0; r < s.rows; ++r)
            if (pty_row(s, r).find(text) != std::string::npos) return true;
        if (Clock::now() >= end) return false;
        pty_pump(s, 20);
    }
}

// Quiet means that one whole pump of quiet_ms added no byte to s.output. Output that keeps coming
// until the timeout gives false.
bool pty_wait_quiet(PtySession& s, int quiet_ms, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        size_t before = s.output.size();
        pty_pump(s, quiet_ms);
        if (s.output.size() == before) return true;
    }
    return false;
}

void pty_resize(PtySession& s, int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    // Output written for the old size is drawn first, and the emulator is resized before the
    // editor is told, so its redraw meets the new size.
    pty_pump(s, 0);
    vterm_set_size(s.vterm, rows, columns);
    s.rows = rows;
    s.columns = columns;
    ioctl(s.master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
}

termios pty_modes(PtySession& s) {
    // The harness keeps its own slave descriptor open, so the modes can still be read after the
    // editor has exited.
    termios t{};
    tcgetattr(s.slave, &t);
    return t;
}

bool pty_wait_exit(PtySession& s, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!s.exited && Clock::now() < end) pty_pump(s, 20);
    // Collects output that arrived around the time the exit was noticed.
    pty_pump(s, 0);
    return s.exited;
}

void pty_stop(PtySession& s) {
    if (s.pid > 0 && !s.exited) {
        // Killing the editor ends the leader's wait; it reports and exits, and check_exit reaps
        // it. The block below acts only if that report never came.
        kill(s.pid, SIGKILL);
        pty_wait_exit(s, 5000);
    }
    if (s.leader > 0) {
        kill(s.leader, SIGKILL);
        int status;
        waitpid(s.leader, &status, 0);
        s.leader = -1;
    }
    if (s.status_pipe >= 0) close(s.status_pipe);
    s.status_pipe = -1;
    if (s.vterm) vterm_free(s.vterm);
    s.vterm = nullptr;
    s.screen = nullptr;
    if (s.master >= 0) close(s.master);
    if (s.slave >= 0) close(s.slave);
    s.master = s.slave = -1;
    if (!s.directory.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(s.directory, ec);
        s.directory.clear();
    }
}

bool pty_wait_stopped(PtySession& s, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string path = "/proc/" + std::to_string(s.pid) + "/stat";
    while (Clock::now() < end) {
        pty_pump(s, 20);
        std::ifstream f(path);
        std::string stat;
        std::getline(f, stat);
        // The process name stands in parentheses and may itself contain spaces or ")", so the
        // search runs from the end. In "42 (a) b) T 1" the state is two characters after the last
        // ")".
        auto close_paren = stat.rfind(')');
        if (close_paren != std::string::npos && close_paren + 2 < stat.size() &&
            (stat[close_paren + 2] == 'T' || stat[close_paren + 2] == 't'))
            return true;
    }
    return false;
}

void pty_cursor(PtySession& s, int& row, int& column) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(s.vterm), &pos);
    row = pos.row;
    column = pos.col;
}

bool pty_same_modes(const termios& a, const termios& b) {
    // Compared field by field, since a memcmp of the whole struct would also compare padding
    // bytes.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
