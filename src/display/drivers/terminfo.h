// A look into the compiled terminfo database: whether the terminal can address the
// cursor (else start-up is refused), and which optional modes its entry names. The
// driver writes its own sequences; the entry only says what the terminal has.
#pragma once
#include <cstddef>
#include <string_view>

// What an entry has of the capabilities the driver cares about.
struct TerminfoEntry {
    bool found = false;              // an entry was read and is well formed
    bool cursor_addressing = false;  // cup
    bool cursor_visibility = false;  // civis
    bool alternate_screen = false;   // smcup
    bool mouse = false;              // kmous
    bool title = false;              // tsl, or the extended TS, as an OSC string
    bool bracketed_paste = false;    // the extended BE
};

// The entry of a terminal type, from TERMINFO, ~/.terminfo, TERMINFO_DIRS and the
// system directories; not found when there is none, or it is not a regular file
// of a sane size, or it is malformed. Never blocks, never reads past the data.
TerminfoEntry terminfo_entry(std::string_view term);
// The same from the bytes of a compiled entry.
TerminfoEntry terminfo_parse(const unsigned char* data, size_t size);

enum class CursorAddressing { yes, no, unknown };
// Whether the terminal type has a cursor-addressing capability (cup); unknown
// when no entry is found.
CursorAddressing terminfo_cursor_addressing(std::string_view term);
