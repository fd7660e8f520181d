// The in-memory terminal driver of the test harness: a grid of cells, the cursor,
// counted beeps and a scripted key byte stream.
#pragma once
#include <string>
#include <vector>

struct MemoryCell {
    char ch = ' ';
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
// Row text with trailing blanks removed.
std::string memory_terminal_row(int row);
