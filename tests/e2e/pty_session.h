// End-to-end harness: the real ozmin binary in a pseudo-terminal whose output is
// rendered by libvterm. Every wait is bounded; nothing here can hang a test.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
    std::string program = OZMIN_BINARY;  // the editor binary to run
    int rows = 24, columns = 80;
    std::vector<std::string> args;  // after the program name
    std::vector<std::pair<std::string, std::string>> files;  // created in the session directory
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    std::string term = "xterm-256color";
};

struct PtySession {
    pid_t pid = -1;               // the editor (run as a job of a small session leader)
    pid_t leader = -1;            // the session leader that waits for it
    int status_pipe = -1;         // the leader writes the editor's wait status here
    int master = -1;
    int slave = -1;               // kept open so the modes can be read after exit
    VTerm* vterm = nullptr;
    VTermScreen* screen = nullptr;
    int rows = 0, columns = 0;
    std::string output;           // every byte the program wrote
    bool altscreen = false;       // libvterm's alternate-screen state
    std::string title;            // last window title set
    int bells = 0;
    int mouse_mode = 0;           // libvterm's mouse property (0: no reports)
    bool cursor_visible = true;
    std::string directory;        // HOME and working directory (removed at stop)
    termios initial_modes{};      // the terminal's modes before the program started
    bool exited = false;
    int wait_status = 0;          // from waitpid once exited
};

// Starts the program; false (with a message on stderr) when it cannot.
bool pty_start(PtySession& s, const PtyOptions& options);
// Sends bytes as typed keys.
void pty_send(PtySession& s, std::string_view bytes);
// Reads what the program wrote for up to ms milliseconds.
void pty_pump(PtySession& s, int ms);
// Waits until some row contains text; false on timeout.
bool pty_wait_for_text(PtySession& s, std::string_view text, int timeout_ms = 5000);
// Waits until nothing has been written for quiet_ms; false on timeout.
bool pty_wait_quiet(PtySession& s, int quiet_ms = 150, int timeout_ms = 5000);
// A row of the rendered screen (UTF-8, trailing blanks removed).
std::string pty_row(PtySession& s, int row);
// The code point in one cell (0 for an empty cell).
unsigned pty_cell(PtySession& s, int row, int column);
bool pty_cell_reverse(PtySession& s, int row, int column);
// Every character of one cell in UTF-8 (a glyph and the combining marks drawn with
// it), and the columns libvterm gives it.
std::string pty_cell_text(PtySession& s, int row, int column);
int pty_cell_width(PtySession& s, int row, int column);
// All rows joined by newlines (for failure messages).
std::string pty_screen(PtySession& s);
// The terminal changes size (TIOCSWINSZ, which signals SIGWINCH to the program).
void pty_resize(PtySession& s, int rows, int columns);
// The terminal's current modes.
termios pty_modes(PtySession& s);
// Waits for the program to end; false on timeout.
bool pty_wait_exit(PtySession& s, int timeout_ms = 5000);
// Ends the program if it still runs (SIGKILL), releases everything.
void pty_stop(PtySession& s);
// Waits until the editor is stopped (job control); false on timeout.
bool pty_wait_stopped(PtySession& s, int timeout_ms = 5000);
// The rendered cursor position.
void pty_cursor(PtySession& s, int& row, int& column);
// Whether two sets of terminal modes are the same.
bool pty_same_modes(const termios& a, const termios& b);
