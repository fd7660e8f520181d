// How cells are drawn on an xterm-compatible terminal: the glyph of a byte and
// the SGR numbers of the editor's colours.
#pragma once
#include <cstdint>
#include <string>

constexpr int COLOUR_DEFAULT = 16;  // the terminal's own colour (SGR 39 / 49)

struct CellColours {
    uint8_t foreground = COLOUR_DEFAULT;  // 0-15 or COLOUR_DEFAULT
    uint8_t background = COLOUR_DEFAULT;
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
// Appends the UTF-8 of a glyph: 0x20-0x7E itself, U+00A0 on as that character
// (so a byte 0xA0-0xFF shows its ISO 8859-1 character; the soft hyphen U+00AD as
// "-", which some terminals draw zero-width), controls, C1 codes, values that
// are no character and code points the width table does not know as U+FFFD. Never a control character. The directional formatting
// characters (marks, embeddings, isolates) append nothing: they would reorder what
// a terminal with bidirectional support shows.
void terminal_append_glyph(std::string& out, char32_t c);
