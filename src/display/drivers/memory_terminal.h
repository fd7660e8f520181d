// The in-memory terminal driver of the test harness: a grid of cells, the cursor,
// counted beeps and a scripted key byte stream.
#pragma once
#include <array>
#include <string>
#include <vector>

// A cell holds what put_char wrote there: a code point (a byte's own number in
// byte mode), the right half of a wide glyph, and the zero-width characters
// written after it.
constexpr char32_t MEMORY_RIGHT_HALF = 0x110000;

struct MemoryCell {
    char32_t ch = ' ';
    std::array<char32_t, 3> marks{};
    int foreground = 7;
    int background = 0;
    bool reverse = false;
};

struct MemoryTerminal {
    int rows = 24;                 // total terminal rows (message line included)
    int columns = 80;
    std::vector<std::vector<MemoryCell>> cells;
    int cursor_row = 0, cursor_column = 0;  // write position
    int beeps = 0;
    std::string script;            // key bytes still to deliver
    size_t script_pos = 0;
    int extra_reads = 0;           // reads after the script ran out
    long bytes_written = 0;        // put_char calls since open (output cost)
    void (*on_script_end)() = nullptr;  // called once when the script runs out
};
extern MemoryTerminal memory_terminal;

// Installs the in-memory driver with the given size (total rows, columns).
void memory_terminal_install(int rows, int columns);
// The terminal takes a new size (total rows, columns), as after SIGWINCH: the
// cells keep their top-left part and the display's resize callback runs.
void memory_terminal_resize(int rows, int columns);
// Row text with trailing blanks removed: a cell below 256 as that byte (byte-mode
// screens compare byte for byte), anything above in UTF-8.
std::string memory_terminal_row(int row);
// Row text with trailing blanks removed, every cell in UTF-8 (UTF-8 mode screens).
std::string memory_terminal_text_row(int row);
