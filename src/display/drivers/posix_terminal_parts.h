// The POSIX terminal driver's parts (posix_terminal.cpp: termios, input and modes;
// posix_signals.cpp: the signal handlers and what they share; posix_cells.cpp: the
// cell images and their flush). Only the driver's own files include this.
#pragma once
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "display/drivers/key_decoder.h"
#include "display/drivers/posix_terminal.h"
#include "display/drivers/terminal_modes.h"
#include "display/drivers/terminal_output.h"

namespace posix_terminal_parts {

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
extern PosixTerminal pt;

// --- posix_signals.cpp ---

// State shared with the signal handlers.
extern volatile sig_atomic_t resize_pending;
extern volatile sig_atomic_t resume_pending;
extern volatile sig_atomic_t handler_screen_open;
extern volatile sig_atomic_t handler_keyboard_raw;
extern volatile sig_atomic_t handler_motion_on;
extern volatile sig_atomic_t handler_reports_held;
extern int handler_fd;
extern int handler_wake_fd;
extern termios handler_saved, handler_raw;
extern bool handler_title;
extern volatile sig_atomic_t exit_signal;  // a signal that ends the editor, not acted on yet
// The mode strings for the terminal the driver was installed on (build_mode_strings).
extern char input_modes_off[64], input_modes_on[64];
extern char mouse_off[48], mouse_on[48];
extern char paste_on[16], motion_on_seq[16], motion_off_seq[16], cursor_hide[16], cursor_show[16];
extern char leave_modes[32], leave_screen[16], enter_screen[24];
extern char title_push[16], title_set[32], title_pop[16];

void build_mode_strings(const TerminalModes& m);
void install_signal_handlers();
// Ends the editor for the signal, outside a handler (the changed buffers saved).
[[noreturn]] void end_by_exit_signal(int sig);
// Writes everything to the terminal, the signals that draw held meanwhile.
void write_out(const std::string& bytes);

// --- posix_cells.cpp ---

// The terminal's size now (24x80 when it does not say), and into pt.
void read_size(int& height, int& width);
void query_size();
// Gives the editor the terminal's size and fits both images to it.
void take_size();
// What a flush writes: the pending modes, then the changed cells and the cursor.
std::string compose_flush();
int pt_flush();
int pt_put_char(int c);
int pt_move_cursor(int row, int column);
int pt_erase_to_eol();
int pt_erase_to_eop();
int pt_beep();
int pt_set_reverse(int on);
int pt_set_resolution(std::string_view);
int pt_set_foreground(int colour);
int pt_set_background(int colour);

}  // namespace posix_terminal_parts
