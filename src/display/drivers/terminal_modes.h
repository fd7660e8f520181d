// The optional modes the POSIX driver turns on, only where the terminal has them:
// the window title, the alternate screen, mouse reports, bracketed paste and the
// hidden cursor during an update.
#pragma once
#include <string_view>

#include "display/drivers/terminfo.h"

struct TerminalModes {
    bool title = true;              // CSI 22;2 t, OSC 2, CSI 23;2 t
    bool alternate_screen = true;   // CSI ? 1049 h / l
    bool mouse = true;              // CSI ? 1000, 1002, 1003, 1006
    bool bracketed_paste = true;    // CSI ? 2004 h / l
    bool cursor_visibility = true;  // CSI ? 25 l / h
};

// The families whose members all have every mode (xterm, tmux, screen, rxvt; the
// Linux console all but the title) get them whatever their entries list: xterm's
// entry names no title capability and the console's no alternate screen, though
// both have them. Any other terminal gets what its terminfo entry names, and
// none without an entry.
TerminalModes terminal_modes(std::string_view term, const TerminfoEntry& entry);
