// Glyphs and colours of the POSIX terminal driver.
#include "display/drivers/terminal_output.h"

CellColours terminal_cell_colours(int foreground, int background, bool linux_console,
                                  bool no_color) {
    if (no_color) return {};
    foreground &= 15;
    background &= 15;
    if (linux_console) {
        foreground &= 7;
        background &= 7;
    }
    // The start-up colours follow the user's theme.
    if ((foreground == 15 || foreground == 7) && background == 0) return {};
    return {foreground, background};
}

int terminal_sgr_foreground(int colour) {
    if (colour < 0 || colour > 15) return 39;
    return colour < 8 ? 30 + colour : 90 + colour - 8;
}

int terminal_sgr_background(int colour) {
    if (colour < 0 || colour > 15) return 49;
    return colour < 8 ? 40 + colour : 100 + colour - 8;
}

void terminal_append_glyph(std::string& out, unsigned char b) {
    if (b >= 0x20 && b < 0x7F) {
        out += static_cast<char>(b);
    } else if (b == 0xAD) {
        out += '-';
    } else if (b >= 0xA0) {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    } else {
        out += "\xEF\xBF\xBD";  // U+FFFD for control and C1 bytes
    }
}
