// Glyphs and colours of the POSIX terminal driver.
#include "display/drivers/terminal_output.h"

#include "ground/utf8.h"
#include "ground/char_width.h"

// Maps editor colours to drawn colours, drawn colours to SGR numbers and code points to UTF-8,
// keeping no state between calls. COLOUR_DEFAULT (16) lies outside 0-15, so the SGR functions turn
// it into 39 or 49.
CellColours terminal_cell_colours(int foreground, int background, bool linux_console,
                                  bool no_color) {
    if (no_color) return {};
    foreground &= 15;
    background &= 15;
    if (linux_console) {
        // Folding comes before the default test: 15 on 8 becomes 7 on 0 here and is drawn in the
        // terminal's own colours.
        foreground &= 7;
        background &= 7;
    }
    // The start-up colours follow the user's theme.
    if ((foreground == 15 || foreground == 7) && background == 0) return {};
    return {static_cast<uint8_t>(foreground), static_cast<uint8_t>(background)};
}

int terminal_sgr_foreground(int colour) {
    if (colour < 0 || colour > 15) return 39;
    // Bright colours continue from 90: colour 9 gives 90 + 9 - 8 = 91.
    return colour < 8 ? 30 + colour : 90 + colour - 8;
}

int terminal_sgr_background(int colour) {
    if (colour < 0 || colour > 15) return 49;
    return colour < 8 ? 40 + colour : 100 + colour - 8;
}

void terminal_append_glyph(std::string& out, char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else if (c == 0xAD) {
        out += '-';
    } else if (c < 0xA0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x300 && !char_known(c))) {
        out += "\xEF\xBF\xBD";  // U+FFFD for control and C1 codes and unassigned code points
    } else if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069)) {
        // Directional formatting: nothing.
    } else {
        utf8_append(out, c);
    }
}
