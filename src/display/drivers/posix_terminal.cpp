// The POSIX terminal driver: termios raw mode and xterm/ECMA-48 sequences written
// by the driver itself (no curses).
//
// Sequences emitted (ESC = 0x1B, CSI = ESC [, OSC = ESC ]); the title, alternate
// screen, mouse, bracketed-paste and cursor-visibility ones only on a terminal that
// has them (terminal_modes.h: the xterm, tmux, screen and rxvt families, the Linux
// console but for the title, others as their terminfo entries say):
//   CSI 22;2 t             push the window title            (open)
//   OSC 2;OzminWrite BEL   set the window title             (open)
//   CSI ? 1049 h           enter the alternate screen       (open)
//   CSI ? 7 l              auto-wrap off, so the last column never scrolls (open)
//   CSI ? 1000 h, CSI ? 1002 h, CSI ? 1006 h   mouse reports (open, open_keyboard)
//   CSI ? 2004 h           bracketed paste (open, open_keyboard)
//   CSI ? 1003 h / l       all motion, while $mmove is 2
//   CSI 0 m, CSI 2 J       reset attributes and clear (first update, full repaints)
//   CSI r;c H, CSI r H, CSI H, CSI n A/B/C/D, CR, LF   cursor movement
//   CSI K                  erase to end of line
//   CSI p;... m            SGR 0, 7, 27, 30-37, 39, 40-47, 49, 90-97, 100-107
//   CSI ? 25 l / h         hide the cursor while an update of several rows is
//                          written / show it again
//   BEL                    beep
//   CSI ? 2004 l, CSI ? 1003 l, CSI ? 1006 l, CSI ? 1002 l, CSI ? 1000 l   bracketed
//                          paste and mouse off (close, close_keyboard, signals)
//   CSI ? 7 h, CSI ? 25 h, CSI ? 1049 l, CSI 23;2 t   auto-wrap on, cursor on,
//                          main screen, pop the title (close, signals)
// Text: put_char takes a code point (in byte mode a byte's own number): 0x20-0x7E
// as is, U+00A0 on in UTF-8 (so bytes 0xA0-0xFF show their ISO 8859-1 character),
// every control and C1 code, and every code point the width table does not know,
// as one U+FFFD cell (terminal_output.cpp); nothing from a
// buffer can reach the terminal as a control character. A wide glyph (char_width 2)
// takes two cells, a zero-width one is drawn with the glyph of the cell before. After
// a wide glyph from U+1F000 on (emoji, whose width terminals disagree on) the cursor
// is placed again before the next cell, so one glyph drawn narrow moves nothing else.
// Input dialects decoded (key_decoder.cpp): xterm CSI/SS3 keys with modifier
// parameters, CSI Z, modifyOtherKeys (CSI 27;m;c~ and CSI c;m u, given as the
// keys typed without it), rxvt ($ ^ @ suffixes, CSI a-d, SS3 a-d), the
// Linux console (CSI [A-E, CSI G, CSI 1~/4~), tmux and screen, SGR (1006) and X10
// mouse reports, bracketed paste (CSI 200~ text CSI 201~, the text literal);
// focus reports, replies, OSC and DCS strings are dropped.
//
// The driver keeps the cells the editor wrote and the cells the terminal shows,
// and a flush writes only the differences, in one write().
#include "display/drivers/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "ground/status.h"
#include "ground/char_width.h"
#include "display/drivers/key_decoder.h"
#include "display/drivers/terminal.h"
#include "display/drivers/terminal_modes.h"
#include "display/drivers/terminal_output.h"
#include "display/drivers/terminfo.h"

namespace {

// Signals that end the editor from outside (a kill, a hangup, ^C or ^\ where they
// reach it, a CPU limit): acted on where the text is at rest, after the changed
// buffers are saved. The fatal ones save from their handler.
constexpr std::array<int, 7> EXIT_SIGNALS = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGXCPU};
constexpr std::array<int, 5> FATAL_SIGNALS = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A terminal larger than this shows the editor in its top-left part.
constexpr int MAX_TERMINAL_ROWS = 1000;
constexpr int MAX_TERMINAL_COLUMNS = 1000;
// Smallest size the editor is given (one text row, a mode line, the message line);
// the driver still draws nothing outside a smaller terminal.
constexpr int MIN_TERMINAL_ROWS = 3;
constexpr int MIN_TERMINAL_COLUMNS = 10;
// How long streamed text may pause before the screen is drawn.
constexpr long STREAM_GRACE_NS = 300'000;
// A write up to this size reaches the terminal in one piece (a pseudo-terminal holds
// 4 KB at least), so the terminal draws it at once.
constexpr size_t HIDE_CURSOR_BYTES = 4096;

// The right half of a wide glyph (no code point), and a cell whose content on the
// terminal is not known (a wide glyph next to it was overwritten).
constexpr char32_t RIGHT_HALF = 0x110000;
constexpr char32_t UNKNOWN_GLYPH = 0x110001;
constexpr int CELL_MARKS = 3;
using CellMarks = std::array<char32_t, CELL_MARKS>;  // zero-width characters drawn with a glyph
constexpr CellMarks NO_MARKS{};

// Eight bytes: both images are written whole when a screen opens (at 200x60 each
// page of them is a fault) and a flush compares every cell of a changed row. The
// rare zero-width characters live beside the image; `marked` says a cell has some.
struct Cell {
    char32_t ch = ' ';
    CellColours colours;
    bool reverse = false;
    bool marked = false;
    // One compare of the bytes (no padding): a single 64-bit compare.
    bool operator==(const Cell& o) const { return std::memcmp(this, &o, sizeof(Cell)) == 0; }
};
static_assert(std::has_unique_object_representations_v<Cell> && sizeof(Cell) == 8, "Cell compares as bytes");

struct PosixTerminal {
    PosixTerminalSetup setup;
    bool linux_console = false;
    bool erase_keeps_colour = true;  // CSI K fills with the current background (not under screen)
    termios saved{};               // the modes open_keyboard found
    termios raw{};                 // the editor's modes
    bool keyboard_raw = false;
    bool keyboard_opened = false;  // open_keyboard ran once (input before it is discarded)
    bool screen_open = false;
    bool mouse_on = false;         // the input modes (mouse reports, bracketed paste) are on
    bool motion_on = false;        // CSI ?1003 h in effect
    bool reports_held = false;     // mouse_on, but reporting is off while $msflag is FALSE
    int height = 24, width = 80;   // the terminal's real size
    int image_rows = 0, image_columns = 0;
    std::vector<Cell> image;       // what the editor wrote
    std::vector<Cell> shown;       // what the terminal shows
    std::vector<CellMarks> image_marks;  // of the marked cells; empty until a cell is
    std::vector<CellMarks> shown_marks;  //   marked, then as many as the cells
    std::vector<char> row_dirty;
    bool shown_valid = false;      // false: clear and draw everything
    int write_row = 0, write_column = 0;
    int cursor_row = -1, cursor_column = -1;  // terminal cursor; -1: unknown
    bool attributes_known = false;
    Cell attributes;               // SGR state of the terminal (ch unused)
    int foreground = 7, background = 0;
    bool reverse = false;
    CellColours colours;                     // drawn for foreground on background
    std::array<int, 2> colours_of{-1, -1};   // the pair colours was worked out for
    std::string pending;           // bytes for the next write (modes, bell)
    KeyDecoder decoder;
    std::string keys;              // decoded key bytes not yet delivered
    size_t key_pos = 0;
    bool streaming = false;        // the last read brought several plain characters:
                                   //   text sent faster than typed, more is on its way
    int wake_pipe[2] = {-1, -1};   // SIGWINCH/SIGCONT self-pipe
};
PosixTerminal pt;

// State shared with the signal handlers.
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t resume_pending = 0;
volatile sig_atomic_t handler_screen_open = 0;
volatile sig_atomic_t handler_keyboard_raw = 0;
volatile sig_atomic_t handler_motion_on = 0;
volatile sig_atomic_t handler_reports_held = 0;
volatile sig_atomic_t handler_suspended = 0;
int handler_fd = -1;
int handler_wake_fd = -1;
termios handler_saved{}, handler_raw{};
bool handler_title = true;
struct sigaction previous_actions[NSIG];
bool handlers_installed = false;
// A signal that ends the editor: the loop ends it at its next wait for a key, with
// the text at rest; an editor still busy after the deadline is ended by the alarm.
volatile sig_atomic_t exit_signal = 0;
volatile sig_atomic_t exit_started = 0;  // the exit hook has been called
void (*exit_hook)(int signal) = nullptr;
constexpr unsigned EXIT_DEADLINE_SECONDS = 2;
// Fatal signals run on their own stack, so a stack overflow is handled too.
constexpr size_t FATAL_STACK_SIZE = 256 * 1024;
alignas(16) char fatal_stack[FATAL_STACK_SIZE];

// Fixed byte strings for the handlers, built at install (before any handler can
// run) from the modes the terminal has: a mode it lacks is an empty string.
// The input modes, on while the editor reads keys: mouse reports and bracketed paste.
char input_modes_off[64];
char input_modes_on[64];
// Mouse reports alone, turned off and on while $msflag is FALSE; paste mode stays on.
char mouse_off[48];
char mouse_on[48];
char paste_on[16];
char motion_on_seq[16];
char motion_off_seq[16];
char cursor_hide[16];
char cursor_show[16];
char leave_modes[32];
char leave_screen[16];
char enter_screen[24];
char title_push[16];
char title_set[32];
char title_pop[16];

template <size_t N>
void set_bytes(char (&to)[N], std::initializer_list<const char*> parts) {
    std::string all;
    for (const char* p : parts) all += p;
    static_assert(N > 1);
    size_t n = std::min(all.size(), N - 1);
    std::memcpy(to, all.data(), n);
    to[n] = '\0';
}

void build_mode_strings(const TerminalModes& m) {
    const char* none = "";
    const char* paste_off_part = m.bracketed_paste ? "\x1b[?2004l" : none;
    const char* paste_on_part = m.bracketed_paste ? "\x1b[?2004h" : none;
    const char* mouse_off_part = m.mouse ? "\x1b[?1003l\x1b[?1006l\x1b[?1002l\x1b[?1000l" : none;
    const char* mouse_on_part = m.mouse ? "\x1b[?1000h\x1b[?1002h\x1b[?1006h" : none;
    set_bytes(input_modes_off, {paste_off_part, mouse_off_part});
    set_bytes(input_modes_on, {mouse_on_part, paste_on_part});
    set_bytes(mouse_off, {mouse_off_part});
    set_bytes(mouse_on, {mouse_on_part});
    set_bytes(paste_on, {paste_on_part});
    set_bytes(motion_on_seq, {m.mouse ? "\x1b[?1003h" : none});
    set_bytes(motion_off_seq, {m.mouse ? "\x1b[?1003l" : none});
    set_bytes(cursor_hide, {m.cursor_visibility ? "\x1b[?25l" : none});
    set_bytes(cursor_show, {m.cursor_visibility ? "\x1b[?25h" : none});
    set_bytes(leave_modes, {"\x1b[0m\x1b[?7h", cursor_show});
    set_bytes(leave_screen, {m.alternate_screen ? "\x1b[?1049l" : none});
    set_bytes(enter_screen, {m.alternate_screen ? "\x1b[?1049h" : none, "\x1b[?7l"});
    set_bytes(title_push, {m.title ? "\x1b[22;2t" : none});
    set_bytes(title_set, {m.title ? "\x1b]2;OzminWrite\x07" : none});
    set_bytes(title_pop, {m.title ? "\x1b[23;2t" : none});
}

// write() everything, for handlers: non-blocking, so a stuck terminal cannot hang us.
void raw_write(int fd, const char* p, size_t n) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (flags >= 0) fcntl(fd, F_SETFL, flags);
}
void raw_write(int fd, const char* s) { raw_write(fd, s, std::strlen(s)); }

// Async-signal-safe: gives the terminal back as the user had it.
void restore_terminal_now() {
    int saved_errno = errno;
    if (handler_fd >= 0 && handler_screen_open) {
        raw_write(handler_fd, input_modes_off);
        raw_write(handler_fd, leave_modes);
        raw_write(handler_fd, leave_screen);
        if (handler_title) raw_write(handler_fd, title_pop);
    }
    if (handler_fd >= 0 && handler_keyboard_raw) tcsetattr(handler_fd, TCSANOW, &handler_saved);
    errno = saved_errno;
}

void wake_main_loop() {
    if (handler_wake_fd >= 0) {
        char b = 1;
        ssize_t r = write(handler_wake_fd, &b, 1);
        (void)r;
    }
}

// Calls the exit hook once, with the terminal given back.
void give_back_and_save(int sig) {
    restore_terminal_now();
    handler_screen_open = 0;
    handler_keyboard_raw = 0;
    if (exit_hook && !exit_started) {
        exit_started = 1;
        exit_hook(sig);
    }
}

// Async-signal-safe: the terminal back, the hook, and the end the signal asks for.
[[noreturn]] void end_by_signal(int sig) {
    give_back_and_save(sig);
    sigaction(sig, &previous_actions[sig], nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// The exit signals: ended by the loop (or the deadline).
void on_exit_signal(int sig) {
    int saved_errno = errno;
    if (!exit_signal) {
        exit_signal = sig;
        alarm(EXIT_DEADLINE_SECONDS);
    }
    wake_main_loop();
    errno = saved_errno;
}

void on_exit_deadline(int) {
    if (exit_signal && !exit_started) end_by_signal(exit_signal);
}

// Outside a handler: the text is at rest, no signal may cut the save short.
[[noreturn]] void end_by_exit_signal(int sig) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : EXIT_SIGNALS) sigaddset(&set, s);
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH, SIGALRM}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    alarm(0);
    end_by_signal(sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    give_back_and_save(sig);
    sigaction(sig, &previous_actions[sig], nullptr);
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
    // A fault comes back by itself when the instruction is retried; others are re-raised.
    if (!fault) raise(sig);
}

void on_continue_signal(int);

void on_stop_signal(int) {
    int saved_errno = errno;
    restore_terminal_now();
    handler_suspended = 1;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    // An orphaned process group is not stopped: take the terminal back at once.
    if (handler_suspended) on_continue_signal(SIGCONT);
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    if (handler_fd >= 0 && handler_keyboard_raw) tcsetattr(handler_fd, TCSANOW, &handler_raw);
    if (handler_fd >= 0 && handler_screen_open) {
        if (handler_suspended && handler_title) raw_write(handler_fd, title_push);
        if (handler_title) raw_write(handler_fd, title_set);
        raw_write(handler_fd, enter_screen);
        if (handler_keyboard_raw) {
            raw_write(handler_fd, handler_reports_held ? paste_on : input_modes_on);
            if (handler_motion_on) raw_write(handler_fd, motion_on_seq);
        }
    }
    handler_suspended = 0;
    resume_pending = 1;
    wake_main_loop();
    errno = saved_errno;
}

void on_resize_signal(int) {
    int saved_errno = errno;
    resize_pending = 1;
    wake_main_loop();
    errno = saved_errno;
}

void restore_at_exit() { restore_terminal_now(); }

void install_signal_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    std::atexit(restore_at_exit);
    stack_t stack{};
    stack.ss_sp = fatal_stack;
    stack.ss_size = sizeof fatal_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    for (int s : EXIT_SIGNALS) sigaddset(&sa.sa_mask, s);
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH, SIGALRM}) sigaddset(&sa.sa_mask, s);
    auto take = [&](int s, bool fatal) {
        sa.sa_flags = fatal ? SA_SIGINFO | SA_ONSTACK : 0;
        if (fatal) sa.sa_sigaction = on_fatal_signal;
        else sa.sa_handler = on_exit_signal;
        sigaction(s, nullptr, &previous_actions[s]);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previous_actions[s].sa_handler == SIG_IGN && !(previous_actions[s].sa_flags & SA_SIGINFO)) return;
        sigaction(s, &sa, nullptr);
    };
    for (int s : EXIT_SIGNALS) take(s, false);
    for (int s : FATAL_SIGNALS) take(s, true);
    sigaction(SIGALRM, nullptr, &previous_actions[SIGALRM]);
    sa.sa_flags = 0;
    sa.sa_handler = on_exit_deadline;
    sigaction(SIGALRM, &sa, nullptr);
    struct sigaction simple {};
    sigemptyset(&simple.sa_mask);
    for (int s : EXIT_SIGNALS) sigaddset(&simple.sa_mask, s);
    sigaddset(&simple.sa_mask, SIGWINCH);
    simple.sa_flags = SA_RESTART;
    simple.sa_handler = on_stop_signal;
    struct sigaction old {};
    sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(SIGTSTP, &simple, nullptr);
    simple.sa_handler = on_continue_signal;
    sigaction(SIGCONT, &simple, nullptr);
    simple.sa_handler = on_resize_signal;
    sigaction(SIGWINCH, &simple, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
}

// Signals whose handlers write to the terminal wait while an update is written.
struct OutputSignalBlock {
    sigset_t old;
    OutputSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : EXIT_SIGNALS) sigaddset(&set, s);
        for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~OutputSignalBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    OutputSignalBlock(const OutputSignalBlock&) = delete;
    OutputSignalBlock& operator=(const OutputSignalBlock&) = delete;
};

void write_out(const std::string& bytes) {
    if (bytes.empty() || pt.setup.output_fd < 0) return;
    OutputSignalBlock block;
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = write(pt.setup.output_fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EAGAIN) {
                pollfd pf{pt.setup.output_fd, POLLOUT, 0};
                poll(&pf, 1, 100);
            }
        } else {
            break;  // the terminal is gone; the next read notices
        }
    }
}

// --- sizes and the cell images ---

// The terminal's size now (24x80 when it does not say).
void read_size(int& height, int& width) {
    winsize ws{};
    int h = 0, w = 0;
    if (ioctl(pt.setup.output_fd, TIOCGWINSZ, &ws) == 0 || ioctl(pt.setup.input_fd, TIOCGWINSZ, &ws) == 0) {
        h = ws.ws_row;
        w = ws.ws_col;
    }
    if (h <= 0)
        if (const char* e = std::getenv("LINES")) h = std::atoi(e);
    if (w <= 0)
        if (const char* e = std::getenv("COLUMNS")) w = std::atoi(e);
    height = h > 0 ? h : 24;
    width = w > 0 ? w : 80;
}

void query_size() { read_size(pt.height, pt.width); }

// Gives the editor the terminal's size and fits both images to it.
void take_size() {
    int rows = std::clamp(pt.height, MIN_TERMINAL_ROWS, MAX_TERMINAL_ROWS);
    int columns = std::clamp(pt.width, MIN_TERMINAL_COLUMNS, MAX_TERMINAL_COLUMNS);
    TerminalDriver& d = terminal();
    d.rows = rows - 1;
    d.columns = columns;
    // The screen-size commands may use the whole terminal but never more, so
    // nothing is laid out below or right of what the terminal shows.
    d.max_rows = rows - 1;
    d.max_columns = columns;
    if (rows != pt.image_rows || columns != pt.image_columns) {
        std::vector<Cell> image(static_cast<size_t>(rows) * columns);
        std::vector<CellMarks> marks(pt.image_marks.empty() ? 0 : image.size());
        for (int r = 0; r < std::min(rows, pt.image_rows); ++r)
            for (int c = 0; c < std::min(columns, pt.image_columns); ++c) {
                size_t to = static_cast<size_t>(r) * columns + c, from = static_cast<size_t>(r) * pt.image_columns + c;
                image[to] = pt.image[from];
                if (image[to].marked) marks[to] = pt.image_marks[from];
            }
        pt.image = std::move(image);
        pt.image_marks = std::move(marks);
        pt.shown.assign(pt.image.size(), Cell{});
        pt.shown_marks.clear();
        pt.image_rows = rows;
        pt.image_columns = columns;
    }
    pt.row_dirty.assign(static_cast<size_t>(rows), 1);
    pt.shown_valid = false;
}

Cell current_cell(char32_t ch) {
    // Asked for every cell written: worked out again only when the colours change.
    if (pt.foreground != pt.colours_of[0] || pt.background != pt.colours_of[1]) {
        pt.colours = terminal_cell_colours(pt.foreground, pt.background, pt.linux_console, pt.setup.no_color);
        pt.colours_of = {pt.foreground, pt.background};
    }
    Cell cell;
    cell.ch = ch;
    cell.colours = pt.colours;
    cell.reverse = pt.reverse;
    return cell;
}

const CellMarks& marks_in(const std::vector<CellMarks>& marks, size_t at) {
    return at < marks.size() ? marks[at] : NO_MARKS;
}

// Keeps a marked cell's marks at `at` of an image's marks.
void keep_marks(std::vector<CellMarks>& marks, size_t cells, size_t at, const CellMarks& m) {
    if (marks.empty()) marks.resize(cells);
    marks[at] = m;
}

// The image's cell at `at` (want) is what the terminal shows there (have).
bool shown_as_written(const Cell& want, const Cell& have, size_t at) {
    return want == have && (!want.marked || marks_in(pt.image_marks, at) == marks_in(pt.shown_marks, at));
}

// Stores a cell in the image; a marked one (cell.marked) with its marks.
void store(int row, int column, const Cell& cell, const CellMarks& marks = NO_MARKS) {
    if (row < 0 || row >= pt.image_rows || column < 0 || column >= pt.image_columns) return;
    size_t at = static_cast<size_t>(row) * pt.image_columns + column;
    Cell* line = &pt.image[static_cast<size_t>(row) * pt.image_columns];
    Cell& target = line[column];
    if (target == cell && (!cell.marked || marks_in(pt.image_marks, at) == marks)) return;
    // Writing over one half of a wide glyph blanks its other half, as a terminal does.
    Cell blank = cell;
    blank.ch = ' ';
    blank.marked = false;
    if (cell.ch != RIGHT_HALF && target.ch == RIGHT_HALF && column > 0) line[column - 1] = blank;
    bool wide = cell.ch >= 0x300 && cell.ch < RIGHT_HALF && char_width(cell.ch) == 2;
    if (!wide && column + 1 < pt.image_columns && line[column + 1].ch == RIGHT_HALF) line[column + 1] = blank;
    target = cell;
    if (cell.marked) keep_marks(pt.image_marks, pt.image.size(), at, marks);
    pt.row_dirty[row] = 1;
}

// --- output composition ---

void append_number(std::string& out, int n) { out += std::to_string(n); }

std::string cursor_sequence(int row, int column) {
    std::string s = "\x1b[";
    if (row > 0 || column > 0) append_number(s, row + 1);
    if (column > 0) {
        s += ';';
        append_number(s, column + 1);
    }
    s += 'H';
    return s;
}

std::string relative_sequence(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
}

void move_to(std::string& out, int row, int column) {
    if (pt.cursor_row == row && pt.cursor_column == column) return;
    std::string best = cursor_sequence(row, column);
    if (pt.cursor_row >= 0 && pt.cursor_column >= 0) {
        std::string rel;
        int dr = row - pt.cursor_row, dc = column - pt.cursor_column;
        if (dr == 0) rel = column == 0 ? "\r" : relative_sequence(dc > 0 ? dc : -dc, dc > 0 ? 'C' : 'D');
        else if (dc == 0) rel = dr == 1 ? "\n" : relative_sequence(dr > 0 ? dr : -dr, dr > 0 ? 'B' : 'A');
        else if (column == 0 && dr == 1) rel = "\r\n";
        if (!rel.empty() && rel.size() < best.size()) best = rel;
    }
    out += best;
    pt.cursor_row = row;
    pt.cursor_column = column;
}

void set_attributes(std::string& out, const Cell& cell) {
    Cell& a = pt.attributes;
    if (pt.attributes_known && a.colours == cell.colours && a.reverse == cell.reverse) return;
    std::string params;
    auto add = [&](int n) {
        if (!params.empty()) params += ';';
        append_number(params, n);
    };
    if (!pt.attributes_known) {
        add(0);
        if (cell.reverse) add(7);
        if (cell.colours.foreground != COLOUR_DEFAULT) add(terminal_sgr_foreground(cell.colours.foreground));
        if (cell.colours.background != COLOUR_DEFAULT) add(terminal_sgr_background(cell.colours.background));
    } else {
        if (a.reverse != cell.reverse) add(cell.reverse ? 7 : 27);
        if (a.colours.foreground != cell.colours.foreground) add(terminal_sgr_foreground(cell.colours.foreground));
        if (a.colours.background != cell.colours.background) add(terminal_sgr_background(cell.colours.background));
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    a = cell;
    pt.attributes_known = true;
}

// Draws the image's cell at (row, column).
void put_cell(std::string& out, int row, int column) {
    size_t at = static_cast<size_t>(row) * pt.image_columns + column;
    const Cell& cell = pt.image[at];
    move_to(out, row, column);
    set_attributes(out, cell);
    terminal_append_glyph(out, cell.ch);
    if (cell.marked) {
        for (char32_t mark : pt.image_marks[at])
            if (mark) terminal_append_glyph(out, mark);
        keep_marks(pt.shown_marks, pt.shown.size(), at, pt.image_marks[at]);
    }
    pt.shown[at] = cell;
    int width = 1;
    if (column + 1 < pt.image_columns && pt.image[at + 1].ch == RIGHT_HALF) {
        // The terminal drew both halves.
        pt.shown[at + 1] = pt.image[at + 1];
        width = 2;
    }
    // In the last column the cursor stays put (auto-wrap is off): position unknown;
    // after an emoji the terminal may have taken one column or two.
    if (column + width >= pt.width || (width == 2 && cell.ch >= 0x1F000)) pt.cursor_row = pt.cursor_column = -1;
    else pt.cursor_column = column + width;
}

bool plain_blank(const Cell& c) { return c.ch == ' ' && !c.marked && !c.reverse; }

// A terminal overwriting one half of a wide glyph blanks the other: the cells next
// to a changed wide glyph, in what is shown, are no longer known.
void forget_wide_neighbours(size_t first, int width) {
    const Cell* want = &pt.image[first];
    Cell* have = &pt.shown[first];
    for (int c = width - 1; c >= 0; --c) {
        if (shown_as_written(want[c], have[c], first + c)) continue;
        if (c > 0 && (want[c].ch == RIGHT_HALF || have[c].ch == RIGHT_HALF)) have[c - 1].ch = UNKNOWN_GLYPH;
        if (c + 1 < width && have[c + 1].ch == RIGHT_HALF) have[c + 1].ch = UNKNOWN_GLYPH;
    }
}

// Writes the changed cells of one row; returns whether anything was written.
bool update_row(std::string& out, int row, int width) {
    size_t first = static_cast<size_t>(row) * pt.image_columns;
    const Cell* want = &pt.image[first];
    Cell* have = &pt.shown[first];
    auto same = [&](int c) { return shown_as_written(want[c], have[c], first + c); };
    // Most rows marked dirty are unchanged in the end: one compare of the bytes.
    if (std::memcmp(want, have, sizeof(Cell) * static_cast<size_t>(width)) == 0) {
        if (pt.image_marks.empty()) return false;
        bool unchanged = true;
        for (int c = 0; c < width && unchanged; ++c) unchanged = same(c);
        if (unchanged) return false;
    }
    forget_wide_neighbours(first, width);
    // From blank_from on the row is blanks of one colour: erase-to-end-of-line can draw it.
    int blank_from = width;
    while (blank_from > 0 && plain_blank(want[blank_from - 1]) &&
           want[blank_from - 1] == want[width - 1])
        --blank_from;
    bool wrote = false;
    int c = 0;
    while (c < width) {
        if (same(c)) {
            ++c;
            continue;
        }
        wrote = true;
        if (c >= blank_from && width - c > 3 &&
            (pt.erase_keeps_colour || want[c].colours.background == COLOUR_DEFAULT)) {
            move_to(out, row, c);
            set_attributes(out, want[c]);
            out += "\x1b[K";
            for (int i = c; i < width; ++i) have[i] = want[i];
            break;
        }
        if (want[c].ch == RIGHT_HALF) {
            // Its left half is the same: only what is shown there was unknown.
            put_cell(out, row, c - 1);
            ++c;
            continue;
        }
        put_cell(out, row, c);
        c += c + 1 < width && want[c + 1].ch == RIGHT_HALF ? 2 : 1;
        // Changed plain characters that follow in the same attributes: their bytes alone
        // (most of a first screen). The last column and the erasable tail are left to
        // the general path.
        if (pt.cursor_column == c) {
            int run_end = std::min(blank_from, pt.width - 1);
            while (c < run_end && !same(c) && want[c].ch >= 0x20 && want[c].ch < 0x7F && !want[c].marked &&
                   want[c].colours == pt.attributes.colours && want[c].reverse == pt.attributes.reverse) {
                out += static_cast<char>(want[c].ch);
                have[c] = want[c];
                ++c;
            }
            pt.cursor_column = c;
        }
        // Rewriting a short unchanged gap is cheaper than a cursor move.
        int next = c;
        while (next < width && next < c + 3 && same(next)) ++next;
        if (next < width && next > c && !same(next)) {
            bool cheap = true;
            for (int i = c; i < next; ++i)
                if (want[i].ch < 0x20 || want[i].ch >= 0x7F || want[i].marked ||
                    !(want[i].colours == pt.attributes.colours) || want[i].reverse != pt.attributes.reverse)
                    cheap = false;
            if (cheap)
                for (; c < next; ++c) put_cell(out, row, c);
        }
    }
    return wrote;
}

// --- the sixteen operations ---

// What a flush writes: the pending modes, then the changed cells and the cursor.
std::string compose_flush() {
    std::string out = std::move(pt.pending);
    pt.pending.clear();
    if (pt.screen_open) {
        int height = pt.height, width = pt.width;
        // Never draw outside a terminal that has just shrunk.
        if (resize_pending) read_size(height, width);
        bool held = pt.mouse_on && !terminal_state.msflag;
        if (held != pt.reports_held) {
            out += held ? mouse_off : mouse_on;
            pt.reports_held = held;
            handler_reports_held = held;
            if (held) {
                pt.motion_on = false;
                handler_motion_on = 0;
            }
        }
        bool want_motion = pt.mouse_on && !held && terminal_state.mmove == 2;
        if (want_motion != pt.motion_on) {
            out += want_motion ? motion_on_seq : motion_off_seq;
            pt.motion_on = want_motion;
            handler_motion_on = want_motion;
        }
        std::string body;
        if (!pt.shown_valid) {
            body += "\x1b[0m\x1b[H\x1b[2J";
            std::fill(pt.shown.begin(), pt.shown.end(), Cell{});
            pt.shown_marks.clear();
            pt.attributes = Cell{};
            pt.attributes_known = true;
            pt.cursor_row = pt.cursor_column = 0;
            std::fill(pt.row_dirty.begin(), pt.row_dirty.end(), 1);
            pt.shown_valid = true;
        }
        int rows = std::min({pt.image_rows, pt.height, height});
        width = std::min({pt.image_columns, pt.width, width});
        int rows_written = 0;
        for (int r = 0; r < rows; ++r) {
            if (!pt.row_dirty[r]) continue;
            if (update_row(body, r, width)) ++rows_written;
            pt.row_dirty[r] = 0;
        }
        if (rows > 0 && width > 0)
            move_to(body, std::clamp(pt.write_row, 0, rows - 1), std::clamp(pt.write_column, 0, width - 1));
        // A terminal draws a write this small at once; a larger one may be drawn in
        // parts, and the cursor is hidden so that it does not wander over the rows.
        if (rows_written > 1 && body.size() > HIDE_CURSOR_BYTES) {
            out += cursor_hide;
            out += body;
            out += cursor_show;
        } else {
            out += body;
        }
    }
    return out;
}

int pt_flush() {
    write_out(compose_flush());
    return TRUE;
}

int pt_open() {
    utsname u{};
    std::string os = "LINUX";
    if (uname(&u) == 0 && u.sysname[0]) {
        os = u.sysname;
        for (char& ch : os) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    terminal_state.os = os;
    terminal_state.eol_erase_available = true;
    terminal_state.reverse_available = true;
    terminal_state.global_foreground = 15;
    terminal_state.global_background = 0;
    pt.foreground = 7;
    pt.background = 0;
    pt.reverse = false;
    pt.write_row = pt.write_column = 0;
    pt.cursor_row = pt.cursor_column = -1;
    pt.attributes_known = false;
    query_size();
    take_size();
    if (pt.setup.handle_signals) install_signal_handlers();
    resize_pending = 0;
    std::string& o = pt.pending;
    o += title_push;
    o += title_set;
    o += enter_screen;
    o += input_modes_on;
    pt.mouse_on = true;
    pt.reports_held = false;
    handler_reports_held = 0;
    pt.motion_on = terminal_state.mmove == 2;
    if (pt.motion_on) o += motion_on_seq;
    handler_motion_on = pt.motion_on;
    pt.screen_open = true;
    handler_screen_open = 1;
    write_out(o);
    o.clear();
    return TRUE;
}

int pt_close() {
    if (!pt.screen_open) return TRUE;
    // What is still to be drawn goes in the same write.
    std::string o = compose_flush();
    o += input_modes_off;
    o += leave_modes;
    o += leave_screen;
    o += title_pop;
    pt.screen_open = false;
    pt.mouse_on = pt.motion_on = pt.reports_held = false;
    handler_reports_held = 0;
    handler_screen_open = 0;
    write_out(o);
    return TRUE;
}

int pt_open_keyboard() {
    if (pt.keyboard_raw) return TRUE;
    termios t{};
    if (tcgetattr(pt.setup.input_fd, &t) != 0) return TRUE;
    pt.saved = t;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    pt.raw = t;
    handler_saved = pt.saved;
    handler_raw = pt.raw;
    // The first time, keys typed before start-up are discarded with the mode change.
    tcsetattr(pt.setup.input_fd, pt.keyboard_opened ? TCSANOW : TCSAFLUSH, &t);
    if (!pt.keyboard_opened) {
        key_decoder_reset(pt.decoder);
        pt.keys.clear();
        pt.key_pos = 0;
    }
    pt.keyboard_opened = true;
    pt.keyboard_raw = true;
    handler_keyboard_raw = 1;
    if (pt.screen_open && !pt.mouse_on) {
        // Back from another program: it may have moved the cursor and changed attributes.
        std::string o = "\x1b[?7l";
        o += input_modes_on;
        if (terminal_state.mmove == 2) o += motion_on_seq;
        pt.mouse_on = true;
        pt.reports_held = false;
        handler_reports_held = 0;
        pt.motion_on = terminal_state.mmove == 2;
        handler_motion_on = pt.motion_on;
        pt.cursor_row = pt.cursor_column = -1;
        pt.attributes_known = false;
        pt.pending += o;
        // Keys typed meanwhile were echoed somewhere on the screen.
        pollfd fd{pt.setup.input_fd, POLLIN, 0};
        if (poll(&fd, 1, 0) > 0) pt.shown_valid = false;
    }
    return TRUE;
}

int pt_close_keyboard() {
    if (!pt.keyboard_raw) return TRUE;
    if (pt.screen_open && pt.mouse_on) {
        // Another program gets the terminal: no mouse reports into its input.
        pt_flush();
        write_out(std::string(input_modes_off) + leave_modes);
        pt.mouse_on = pt.motion_on = pt.reports_held = false;
        handler_reports_held = 0;
        pt.attributes_known = false;
    }
    tcsetattr(pt.setup.input_fd, TCSANOW, &pt.saved);
    pt.keyboard_raw = false;
    handler_keyboard_raw = 0;
    return TRUE;
}

// The terminal went away: end as by a hangup.
[[noreturn]] void terminal_gone() { end_by_exit_signal(SIGHUP); }

void drain_wake_pipe() {
    char buf[64];
    while (pt.wake_pipe[0] >= 0 && read(pt.wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// A resize or a return from a stop: new size, full repaint through the display.
void handle_wakeups() {
    drain_wake_pipe();
    bool resized = resize_pending, resumed = resume_pending;
    resize_pending = 0;
    resume_pending = 0;
    if (!resized && !resumed) return;
    int old_height = pt.height, old_width = pt.width;
    query_size();
    if (!resumed && old_height == pt.height && old_width == pt.width) return;
    take_size();
    pt.cursor_row = pt.cursor_column = -1;
    pt.attributes_known = false;
    if (terminal_state.on_resize) terminal_state.on_resize();
}

void update_decoder_settings() {
    KeyDecoder& d = pt.decoder;
    d.escape_wait_ms = std::clamp(terminal_state.escape_wait, 25, 50);
    d.report_motion = terminal_state.mmove == 2 ||
                      (terminal_state.mmove == 1 && terminal_state.mouse_move_enabled);
}

// Reads what the terminal has sent (it is readable) into the decoder.
void read_input() {
    unsigned char buf[256];
    ssize_t n = read(pt.setup.input_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) terminal_gone();
    update_decoder_settings();
    if (pt.key_pos >= pt.keys.size()) {
        pt.keys.clear();
        pt.key_pos = 0;
    }
    // One key may take several bytes (sequences, UTF-8): those never count.
    pt.streaming = n >= 2 && std::none_of(buf, buf + n, [](unsigned char b) { return b == 0x1B || b >= 0x80; });
    for (ssize_t i = 0; i < n; ++i) key_decoder_feed(pt.decoder, buf[i], pt.keys);
}

int pt_get_char() {
    while (true) {
        if (exit_signal) end_by_exit_signal(exit_signal);
        if (pt.key_pos < pt.keys.size()) return static_cast<unsigned char>(pt.keys[pt.key_pos++]);
        pt.keys.clear();
        pt.key_pos = 0;
        pt_flush();
        if (resize_pending || resume_pending) {
            handle_wakeups();
            continue;
        }
        update_decoder_settings();
        pollfd fds[2] = {{pt.setup.input_fd, POLLIN, 0}, {pt.wake_pipe[0], POLLIN, 0}};
        int r = poll(fds, pt.wake_pipe[0] >= 0 ? 2 : 1, key_decoder_wait_ms(pt.decoder));
        if (r < 0) {
            if (errno == EINTR) continue;
            terminal_gone();
        }
        if (r == 0) {
            key_decoder_timeout(pt.decoder, pt.keys);
            continue;
        }
        if (fds[1].revents & POLLIN) drain_wake_pipe();
        if (fds[0].revents & POLLIN) read_input();
        else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) terminal_gone();
    }
}

// A zero-width character joins the glyph before the write position.
void add_mark(char32_t mark) {
    int column = pt.write_column - 1;
    if (pt.write_row < 0 || pt.write_row >= pt.image_rows || column < 0 || column >= pt.image_columns) return;
    size_t first = static_cast<size_t>(pt.write_row) * pt.image_columns;
    if (pt.image[first + column].ch == RIGHT_HALF && column > 0) --column;
    Cell cell = pt.image[first + column];
    CellMarks marks = cell.marked ? pt.image_marks[first + column] : NO_MARKS;
    for (char32_t& m : marks)
        if (m == 0) {
            m = mark;
            cell.marked = true;
            store(pt.write_row, column, cell, marks);
            return;
        }
}

int pt_put_char(int c) {
    if (c == '\r' || c == '\n') {
        pt.write_column = 0;
        ++pt.write_row;
    } else if (c == '\b') {
        if (pt.write_column > 0) --pt.write_column;
        store(pt.write_row, pt.write_column, current_cell(' '));
    } else {
        char32_t glyph = c < 0 ? 0xFFFD : static_cast<char32_t>(c);
        int width = glyph >= 0x300 ? char_width(glyph) : 1;
        if (width == 0) {
            add_mark(glyph);
            return TRUE;
        }
        // A wide glyph without room for its right half is a blank (the display
        // never writes one there).
        bool fits = width < 2 || pt.write_column + 1 < pt.image_columns;
        store(pt.write_row, pt.write_column, current_cell(fits ? glyph : ' '));
        if (width == 2 && fits) store(pt.write_row, pt.write_column + 1, current_cell(RIGHT_HALF));
        pt.write_column += width;
    }
    return TRUE;
}

int pt_move_cursor(int row, int column) {
    pt.write_row = row;
    pt.write_column = column;
    return TRUE;
}

// Erasing leaves the write position where it was (the display's cursor tracking
// relies on it).
int pt_erase_to_eol() {
    Cell blank = current_cell(' ');
    for (int c = std::max(pt.write_column, 0); c < pt.image_columns; ++c) store(pt.write_row, c, blank);
    return TRUE;
}

int pt_erase_to_eop() {
    Cell blank = current_cell(' ');
    // From the top-left this is a full repaint: the terminal may hold anything.
    if (pt.write_row <= 0 && pt.write_column <= 0) pt.shown_valid = false;
    int first_row = std::max(pt.write_row, 0);
    for (int r = first_row; r < pt.image_rows; ++r) {
        int from = r == pt.write_row ? std::max(pt.write_column, 0) : 0;
        if (from >= pt.image_columns) continue;
        // The first cell may split a wide glyph; past it every cell becomes the blank.
        store(r, from, blank);
        Cell* line = &pt.image[static_cast<size_t>(r) * pt.image_columns];
        for (int c = from + 1; c < pt.image_columns; ++c) {
            if (line[c] == blank) continue;
            line[c] = blank;
            pt.row_dirty[r] = 1;
        }
    }
    return TRUE;
}

int pt_beep() {
    pt.pending += '\a';
    return TRUE;
}

int pt_set_reverse(int on) {
    pt.reverse = on != 0;
    return TRUE;
}

int pt_set_resolution(std::string_view) { return TRUE; }

int pt_set_foreground(int colour) {
    pt.foreground = colour & 15;
    return TRUE;
}

int pt_set_background(int colour) {
    pt.background = colour & 15;
    return TRUE;
}

// Keys waiting: decoded bytes not yet delivered, or input the decoder turns into keys.
bool pt_type_ahead() {
    if (pt.key_pos < pt.keys.size()) return true;
    pollfd fd{pt.setup.input_fd, POLLIN, 0};
    // Streamed text: a screen drawn between two of its characters is drawn again at
    // once, so wait a moment (once per burst) for the next. Typed keys never wait.
    timespec grace{0, pt.streaming ? STREAM_GRACE_NS : 0};
    pt.streaming = false;
    if (ppoll(&fd, 1, &grace, nullptr) > 0 && (fd.revents & POLLIN)) read_input();
    return pt.key_pos < pt.keys.size();
}

int pt_set_palette(std::string_view) { return TRUE; }

void open_wake_pipe() {
    if (pt.wake_pipe[0] >= 0) return;
    if (pipe(pt.wake_pipe) != 0) {
        pt.wake_pipe[0] = pt.wake_pipe[1] = -1;
        return;
    }
    for (int fd : pt.wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    handler_wake_fd = pt.wake_pipe[1];
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

}  // namespace

void posix_terminal_install_on(const PosixTerminalSetup& setup) {
    int wake[2] = {pt.wake_pipe[0], pt.wake_pipe[1]};
    pt = PosixTerminal{};
    pt.wake_pipe[0] = wake[0];
    pt.wake_pipe[1] = wake[1];
    pt.setup = setup;
    pt.linux_console = setup.term == "linux";
    pt.erase_keeps_colour = setup.term.rfind("screen", 0) != 0;
    handler_fd = setup.output_fd;
    handler_title = setup.modes.title;
    build_mode_strings(setup.modes);
    handler_screen_open = 0;
    handler_keyboard_raw = 0;
    open_wake_pipe();
    TerminalDriver d;
    d.open = pt_open;
    d.close = pt_close;
    d.open_keyboard = pt_open_keyboard;
    d.close_keyboard = pt_close_keyboard;
    d.get_char = pt_get_char;
    d.put_char = pt_put_char;
    d.flush = pt_flush;
    d.move_cursor = pt_move_cursor;
    d.erase_to_eol = pt_erase_to_eol;
    d.erase_to_eop = pt_erase_to_eop;
    d.clear_desktop = pt_erase_to_eop;
    d.beep = pt_beep;
    d.set_reverse = pt_set_reverse;
    d.set_resolution = pt_set_resolution;
    d.set_foreground = pt_set_foreground;
    d.set_background = pt_set_background;
    d.type_ahead = pt_type_ahead;
    d.set_palette = pt_set_palette;
    terminal_driver = d;
}

void posix_terminal_set_exit_hook(void (*hook)(int signal)) { exit_hook = hook; }

bool posix_terminal_install() {
    PosixTerminalSetup setup;
    if (is_terminal(STDIN_FILENO) && is_terminal(STDOUT_FILENO)) {
        setup.input_fd = STDIN_FILENO;
        setup.output_fd = STDOUT_FILENO;
    } else {
        int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            std::fputs("ozmin: no terminal: standard input or output is not a terminal and /dev/tty cannot be opened\n", stderr);
            return false;
        }
        setup.input_fd = setup.output_fd = fd;
    }
    const char* term = std::getenv("TERM");
    setup.term = term ? term : "";
    if (setup.term.empty()) {
        std::fputs("ozmin: TERM is not set: the terminal's kind is unknown\n", stderr);
        return false;
    }
    TerminfoEntry entry = terminfo_entry(setup.term);
    if (setup.term == "dumb" || (entry.found && !entry.cursor_addressing)) {
        std::fprintf(stderr, "ozmin: the terminal \"%s\" cannot address the cursor\n", setup.term.c_str());
        return false;
    }
    const char* no_color = std::getenv("NO_COLOR");
    setup.no_color = no_color && *no_color;
    setup.modes = terminal_modes(setup.term, entry);
    posix_terminal_install_on(setup);
    return true;
}
