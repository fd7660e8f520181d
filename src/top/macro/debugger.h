// The macro debugger: while $debug is TRUE the interpreter hands it each line before
// running it. It shows the line and takes keys: run it, step over it, evaluate or
// watch an expression, run a command, stop debugging, or abort the macro.
#pragma once
#include <string_view>

struct Buffer;

// TRUE: run the line (step_over is set when the line is to run with $debug off, and
// the interpreter turns it on again afterwards); FALSE: abort the macro.
int debug_line(Buffer* buffer, std::string_view line, bool& step_over);
