// Test harness: run the editor in-process on the in-memory terminal.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Thrown from the in-memory driver's get_char when the key script is used up.
struct SessionEnd {};

// Key notation of session `keys` files and tests. Each line is one of:
//   # comment
//   "literal text"      every byte between the first and the last double quote typed
//   KEY KEY ...         key names as printed by key_name ("^X^F", "M-X", "FNN", "A-B"),
//                       read with parse_key_name; aliases SPC ESC RET TAB DEL NUL;
//                       \xNN is one raw byte; MS keys may be followed by @col,row.
// Returns the key byte stream; throws std::runtime_error on a malformed line.
std::string keys_to_bytes(std::string_view notation);
// The byte-stream form of one key code (mouse position 0,0).
std::string key_code_to_bytes(int code, int mouse_column = 0, int mouse_row = 0);

struct SessionOptions {
    std::vector<std::string> args;      // command-line arguments after the program name
    std::string key_bytes;              // the key byte stream
    int rows = 24, columns = 80;        // terminal size, message line included
    std::function<void()> after_start;  // runs after start-up, before the first key
    // Keys of the script not yet read count as typed ahead, so long work (an endless
    // macro loop) sees the abort key; the display then skips updates while keys wait.
    bool keys_typed_ahead = false;
};

struct SessionResult {
    bool started = false;        // start-up succeeded
    int exit_status = 0;         // the loop's exit value (when it exited by itself)
    bool script_ran_out = false; // the session ended because the keys ran out
};

// Keys of the script not yet read count as typed ahead from now on.
void count_script_as_type_ahead();
// A fresh editor each time: resets every state record first.
SessionResult run_session(const SessionOptions& options);
// Types more keys into the running editor (after run_session or EditorFixture).
SessionResult type_keys(std::string_view notation);
SessionResult type_bytes(const std::string& bytes);

// Screen access (in-memory terminal): a row without trailing blanks; the message line.
std::string screen_row(int row);
std::string message_line();
// The current buffer's text, each line followed by "\n".
std::string current_text();
// Replaces the current buffer's text (no undo, not marked changed); dot at the start.
void set_current_text(std::string_view text);
// "line 1\nline 2\n..." up to count lines.
std::string numbered_lines(int count);
