// The macro interpreter: any buffer runs as a macro. Its lines are command lines,
// comments (";"), labels ("*") and directives ("!"). Stored procedures are buffers
// named "[" name "]", filled by store-procedure ... !endm.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/status.h"

struct Buffer;

// Executions in progress at once, one inside another, whatever buffers they run (a
// buffer's own count of executions thus never passes it either). One more is refused
// with a report, and every execution around it ends without reports of its own.
constexpr int MAX_EXECUTION_DEPTH = 255;

// One execution of a buffer. The lines are those the buffer held when the execution
// started: a macro that edits, clears or re-stores its own buffer changes what the
// next execution runs, never the lines under its feet.
struct MacroExecution {
    Buffer* buffer = nullptr;
    std::string text;                     // the lines, one after another
    std::vector<std::string_view> lines;  // each line of text
    // Per line, the other end of its loop: a !while or !break line names its
    // !endwhile, an !endwhile its !while; -1 for every other line.
    std::vector<int32_t> partner;
    int local_count = 0;                  // "local" lines: slots the frame needs beyond parameters
    size_t current = 0;                   // the line running
    size_t next = 0;                      // the line to run after it
    MacroExecution* outer = nullptr;      // the execution that ran this one
};

// Runs every line of the buffer; TRUE at its end, at !return, or when an exit was
// requested; otherwise the status of the failure, which has been reported.
int execute_procedure_buffer(Buffer* buffer);

// Writes "MESSAGE in < NAME> at line N" on the message line, shown also while
// $discmd is FALSE, and asks the command loop to pause after the command. Line
// numbers count from 1; one past the last line is the buffer's end.
void report_macro_error(std::string_view message, Buffer* buffer, int line_number);

// Lines that follow go to the procedure buffer instead of being run, up to !endm.
void begin_storing(Buffer* procedure);
void end_storing();

// The pre-scan: snapshots the buffer's lines and pairs the loop directives. FALSE
// after a report of the first error (then nothing has run).
bool scan_macro_buffer(MacroExecution& execution);
// Spaces and tabs off the front.
std::string_view skip_leading_blanks(std::string_view text);
