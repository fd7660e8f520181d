// The POSIX terminal driver's signals: the terminal given back, the changed buffers
// saved and the editor ended by a signal from outside or a fault; a stop, a return
// from it and a new size, which the handlers hand to the key reader. The handlers
// write only the fixed mode strings built at install.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "display/drivers/posix_terminal.h"
#include "display/drivers/posix_terminal_parts.h"

namespace posix_terminal_parts {

// State shared with the signal handlers (posix_terminal_parts.h).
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

}  // namespace posix_terminal_parts

void posix_terminal_set_exit_hook(void (*hook)(int signal)) { posix_terminal_parts::exit_hook = hook; }
