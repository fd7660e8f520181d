// The macro language's editor-wide state.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ground/status.h"
#include "services/macro/variables.h"

struct Buffer;
struct MacroExecution;

struct MacroState {
    bool cmdline_active = false;        // a command line supplies the arguments
    std::deque<std::string> arguments;  // stand-in arguments, taken while no line runs
    bool line_running = false;          // cmdline_text is a command line being read
    std::string_view cmdline_text;      // that line (owned by run_macro_line)
    size_t cmdline_cursor = 0;          // start of its unread rest
    int skip_level = 0;                 // false !if branches being skipped
    int status = TRUE;                  // $status: last command run from a line
    std::string rval = "0";             // $rval: value of the last !return
    int32_t seed = 1;                   // $seed: state of the random generator
    int target_flags = 0;               // last_flag when $target was last read; writing
                                        //   $target gives it back to this_flag
    int eval_depth = 0;                 // tokens being evaluated, one inside another
    bool eval_too_deep = false;         // the depth limit was hit; the argument fails
    // Why the running command line failed, when its own message says more than
    // "%Macro Failed": the interpreter's report of the line names this instead.
    std::string line_failure;
    bool value_cut = false;             // a value was cut to fit (fit_value) since set looked
    // frames[0] is the global frame; the innermost frame is the last one.
    std::vector<VariableFrame> frames{VariableFrame{nullptr, GLOBAL_SLOTS, {}}};

    // Procedures and the interpreter.
    bool storing_procedure = false;            // lines go to procedure_being_stored
    Buffer* procedure_being_stored = nullptr;  // counts as executing while stored into
    MacroExecution* execution = nullptr;       // innermost buffer being executed
    int execution_depth = 0;                   // buffers being executed, one inside another
    bool unwinding = false;                    // every execution ends now, without reports
    int unwind_status = FALSE;                 // the status they end with
    unsigned lines_run = 0;                    // lines run; the abort key is looked for now and then
    std::string last_report;                   // the last error report, shown by the pause
    // The debugger.
    bool debug = false;                        // $debug: stop before each line
    std::string track_command;                 // "set %track EXPR", run for each trace line
    std::string startup_file;           // the startup file found, for the interpreter to run
                                        //   (empty: none)
};
extern MacroState& macro_state;  // in the editor record (top/editor_record.h)
