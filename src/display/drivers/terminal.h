// The terminal interface: one record with the sizes and sixteen operations. Only the
// drivers write escape sequences or touch the terminal's modes.
#pragma once
#include <string>
#include <string_view>

#include "ground/status.h"

// What an operation does when a driver leaves it out: nothing, successfully. Every
// record starts with these, so every record is complete and no caller checks.
namespace terminal_default {
inline int none() { return TRUE; }
inline int none_with(int) { return TRUE; }
inline int none_at(int, int) { return TRUE; }
inline int none_named(std::string_view) { return TRUE; }
inline int no_input() { return 7; }  // no terminal, no keys: every read is the abort key ^G
inline bool nothing_waiting() { return false; }
}  // namespace terminal_default

struct TerminalDriver {
    int max_rows = 79;       // largest value rows may take (the display grows its images)
    int rows = 79;           // the message-line row; text rows are 0..rows-1 ($pagelen = rows+1)
    int max_columns = 132;   // largest value columns may take
    int columns = 132;       // columns in use ($curwidth)
    int row_origin = 0;      // $orgrow
    int column_origin = 0;   // $orgcol
    int margin = 8;          // columns kept before the cursor on an extended line
    int scroll_size = 64;    // step of the extended-line view
    int tpause = 5;          // updates making up the pause after a fence match
    int (*open)() = terminal_default::none;
    int (*close)() = terminal_default::none;
    int (*open_keyboard)() = terminal_default::none;
    int (*close_keyboard)() = terminal_default::none;
    int (*get_char)() = terminal_default::no_input;
    int (*put_char)(int c) = terminal_default::none_with;
    int (*flush)() = terminal_default::none;
    int (*move_cursor)(int row, int column) = terminal_default::none_at;
    int (*erase_to_eol)() = terminal_default::none;
    int (*erase_to_eop)() = terminal_default::none;
    int (*clear_desktop)() = terminal_default::none;
    int (*beep)() = terminal_default::none;
    int (*set_reverse)(int on) = terminal_default::none_with;
    int (*set_resolution)(std::string_view name) = terminal_default::none_named;
    int (*set_foreground)(int colour) = terminal_default::none_with;
    int (*set_background)(int colour) = terminal_default::none_with;
    bool (*type_ahead)() = terminal_default::nothing_waiting;  // input already waiting
    int (*set_palette)(std::string_view text) = terminal_default::none_named;
};

// The driver in use. It is installed once (by main or a test harness) and outlives
// every reset of the editor, so it is not in the editor record.
extern TerminalDriver terminal_driver;
inline TerminalDriver& terminal() { return terminal_driver; }

// The terminal settings: what the driver found at open for the display, and the
// settings of the editor variables. They are reset with the editor.
struct TerminalState {
    bool eol_erase_available = true;  // the terminal erases to end of line
    bool reverse_available = true;    // reverse video exists (mode-line fill)
    int global_foreground = 15;       // message line, new windows, cleared rows
    int global_background = 0;
    std::string os = "LINUX";         // $os
    int mmove = 1;                    // $mmove: 0 no motion, 1 motion when enabled, 2 always
    bool msflag = true;               // $msflag: mouse flag kept for macros
    bool diagflag = false;            // $diagflag: mouse diagnostics flag kept for macros
    std::string palette;              // $palette: the text last given to set_palette
    std::string sres;                 // $sres: the resolution name set_resolution accepted
    bool mouse_move_enabled = true;   // cleared while pop-ups, isearch, query-replace read
    int escape_wait = 25;             // ms a lone ESC waits for the rest of a key sequence (25-50):
                                      //   a terminal sends a sequence in one write
    // Set by the display: called by a driver from inside get_char after it has
    // taken a new terminal size (SIGWINCH) or come back from a stop (SIGCONT), so
    // the screen is re-laid out and repainted while the editor waits for a key.
    void (*on_resize)() = nullptr;
};
extern TerminalState& terminal_state;  // in the editor record (top/editor_record.h)

// Event flag bytes of the key byte stream (the upper byte of a key code).
constexpr int EVENT_CTRL = 0x01, EVENT_SPEC = 0x08, EVENT_MOUSE = 0x10,
              EVENT_SHIFT = 0x20, EVENT_ALT = 0x40;
// A paste from the terminal: the event 0, EVENT_SPEC, PASTE_BEGIN, then the pasted
// bytes as they came (a NUL as the ^@ event), then 0, EVENT_SPEC, PASTE_END. None
// of those bytes is a key: the key reader takes the whole paste as one.
constexpr int PASTE_BEGIN = '(', PASTE_END = ')';
