// Giving the terminal to another program and taking it back, through the driver's
// operations only.
#include "commands/files/terminal_handover.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/core/key_input.h"
#include "display/display.h"
#include "display/drivers/terminal.h"

namespace {

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// A child that made itself the foreground group (an interactive shell does) and
// did not give the terminal back would leave the editor unable to read it.
void take_foreground(int fd) {
    if (tcgetpgrp(fd) == getpgrp()) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(fd, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

TerminalHandover::TerminalHandover(HandoverKind handover, bool cursor_on_message_line) : kind(handover) {
    TerminalDriver& t = terminal();
    move_physical_cursor(cursor_on_message_line ? t.rows : t.rows - 1, 0);
    t.flush();
    t.close_keyboard();
    if (kind == HandoverKind::screen) t.close();
    for (int& fd : tty_fds) {
        if (isatty(fd) == 1) continue;
        if (!tty) tty.reset(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
        if (tty) fd = tty.fd;
    }
    was_foreground = isatty(tty_fds[0]) == 1 && tcgetpgrp(tty_fds[0]) == getpgrp();
}

TerminalHandover::~TerminalHandover() { take_back(false); }

void TerminalHandover::pause(std::string_view outcome) {
    std::string text = "\r\n\n[End";
    if (!outcome.empty()) {
        text += ": ";
        text += outcome;
    }
    text += "]\r\n";
    write_all(tty_fds[1], text);
    if (was_foreground) take_foreground(tty_fds[0]);
    terminal().open_keyboard();
    read_key();
}

void TerminalHandover::take_back(bool repaint) {
    if (!given) return;
    given = false;
    if (was_foreground) take_foreground(tty_fds[0]);
    TerminalDriver& t = terminal();
    t.open_keyboard();
    if (kind == HandoverKind::screen) {
        int rows = t.rows, columns = t.columns;
        t.open();
        // Opening reads the terminal's size anew: a resize made while the child
        // ran is laid out here, as the driver would have done it.
        if ((t.rows != rows || t.columns != columns) && terminal_state.on_resize) terminal_state.on_resize();
    }
    display_forget_cursor();
    display_state.screen_garbled = true;
    // Now, so that the messages written next are not erased by the repaint.
    if (repaint && display_state.opened) update_display(true);
}
