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
// The parts: termios, the modes and the key input here; the signal handlers in
// posix_signals.cpp; in posix_cells.cpp the cells the editor wrote and the cells
// the terminal shows, and the flush that writes only the differences, in one write().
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
#include "display/drivers/posix_terminal_parts.h"
#include "display/drivers/terminal.h"
#include "display/drivers/terminal_modes.h"
#include "display/drivers/terminal_output.h"
#include "display/drivers/terminfo.h"

using namespace posix_terminal_parts;

namespace posix_terminal_parts {
PosixTerminal pt;
}  // namespace posix_terminal_parts

namespace {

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
