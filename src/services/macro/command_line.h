// Running command lines: the arguments that commands ask for while a line runs are
// its next tokens, each evaluated when it is taken.
#pragma once
#include <string>
#include <string_view>

#include "services/macro/macro_state.h"

// The next token of the running line, evaluated, cut to max_length characters
// (a missing token is the empty text); FALSE when it gives no value. While no line
// runs, the next queued argument (FALSE when none is left).
int next_argument(std::string& out, int max_length);
// The next token of the running line as it stands, not evaluated, at most size - 1
// characters; while no line runs, the next queued argument. FALSE when there is none.
int next_raw_token(std::string& out, int size);
// Makes `text` (owned by the caller, alive for the whole scope) the running command
// line; the line that ran before is back when the scope ends, so lines run inside
// lines (procedures, &call) leave the outer one where it was.
struct RunningLine {
    explicit RunningLine(std::string_view text);
    ~RunningLine();
    RunningLine(const RunningLine&) = delete;
    RunningLine& operator=(const RunningLine&) = delete;
    bool saved_running;
    std::string_view saved_text;
    size_t saved_cursor;
};

// Sets cmdline_active for a scope and gives the value before back when it ends.
struct CommandLineActive {
    explicit CommandLineActive(bool active);
    ~CommandLineActive();
    CommandLineActive(const CommandLineActive&) = delete;
    CommandLineActive& operator=(const CommandLineActive&) = delete;
    bool saved;
};

// Runs one command line: an optional count, then a command or procedure name and the
// arguments it asks for. Answers the status of what ran, which also goes to $status.
int run_macro_line(std::string_view text);

// Runs a command by name: from a line, the next token names it and the command asks
// its own questions of the user; typed, at the ": " prompt with completion.
int cmd_execute_named_command(int f, int n);
// Reads a command line at the ": " prompt (or takes it from the running line) and
// runs it.
int cmd_execute_command_line(int f, int n);
