// How cells are drawn on an xterm-compatible terminal: the glyph of a byte and
// the SGR numbers of the editor's colours.
#pragma once
#include <string>

constexpr int COLOUR_DEFAULT = 16;  // the terminal's own colour (SGR 39 / 49)

struct CellColours {
    int foreground = COLOUR_DEFAULT;  // 0-15 or COLOUR_DEFAULT
    int background = COLOUR_DEFAULT;
    bool operator==(const CellColours&) const = default;
};

// The colours drawn for editor colours fg on bg (each 0-15). The start-up pair
// (15 or 7 on 0) is the terminal's default; the Linux console folds 8-15 onto
// 0-7; with NO_COLOR everything is the default.
CellColours terminal_cell_colours(int foreground, int background, bool linux_console,
                                  bool no_color);
// SGR parameter for a drawn colour: 30-37, 90-97 or 39 (foreground); 40-47,
// 100-107 or 49 (background).
int terminal_sgr_foreground(int colour);
int terminal_sgr_background(int colour);
// Appends what shows byte b in exactly one cell: 0x20-0x7E itself, 0xA0-0xFF as
// the ISO 8859-1 character in UTF-8 (the soft hyphen 0xAD as "-", which some
// terminals draw zero-width), anything else as U+FFFD. Never a control character.
void terminal_append_glyph(std::string& out, unsigned char b);
