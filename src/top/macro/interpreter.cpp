// Executing a buffer: the pre-scan, the procedure's frame and parameters, then the
// lines one by one, until the end, a !return, a failure or an exit.
#include "top/macro/interpreter.h"

#include <new>

#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "top/macro/debugger.h"
#include "top/macro/interpreter_directives.h"
#include "services/macro/macro_state.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int ARGUMENT_SIZE = 128;

// Everything an execution sets up is undone on every way out, in reverse.
struct ExecutionScope {
    explicit ExecutionScope(MacroExecution& ex) : execution(ex) {
        MacroState& ms = macro_state;
        ms.skip_level = 0;
        ++ex.buffer->exec_count;
        ++ms.execution_depth;
        ex.outer = ms.execution;
        ms.execution = &ex;
    }
    ~ExecutionScope() {
        MacroState& ms = macro_state;
        ms.skip_level = 0;
        --execution.buffer->exec_count;
        if (frame_pushed) pop_variable_frame();
        ms.execution = execution.outer;
        // The outermost execution has ended: whatever stopped them all is over.
        if (--ms.execution_depth == 0) ms.unwinding = false;
    }
    ExecutionScope(const ExecutionScope&) = delete;
    ExecutionScope& operator=(const ExecutionScope&) = delete;
    MacroExecution& execution;
    bool frame_pushed = false;
};

// A line run under the debugger's step-over runs with $debug off; it is on again
// once the line is done, however it ended.
struct StepOver {
    bool used = false;
    ~StepOver() {
        if (used) macro_state.debug = true;
    }
};

void report_here(const MacroExecution& ex, std::string_view message) {
    report_macro_error(message, ex.buffer, static_cast<int>(ex.current + 1));
}

// Every execution around this one ends too, with `status` and no reports.
void unwind(int status) {
    macro_state.unwinding = true;
    macro_state.unwind_status = status;
}

// The windows of the current screen that show the buffer, and the buffer itself, get
// their dot on the failing line.
void show_failing_line(const MacroExecution& ex) {
    Buffer* b = ex.buffer;
    Line* line = b->header_line->next;
    for (size_t i = 0; i < ex.current && line != b->header_line; ++i) line = line->next;
    for (Window* w = window_list(); w; w = w->next) {
        if (w->buffer != b) continue;
        w->dot_line = line;
        w->dot_offset = 0;
        w->flags |= WIN_MOVED | WIN_REDRAW;
    }
    b->dot_line = line;
    b->dot_offset = 0;
}

// The abort key, looked for now and then: an endless loop stays stoppable.
bool abort_key_typed() {
    return ++macro_state.lines_run % INTERRUPT_STEPS == 0 && keyboard_interrupted();
}

DirectiveResult run_line(MacroExecution& ex, std::string_view line) {
    MacroState& ms = macro_state;
    StepOver step_over;
    if (ms.debug && !ms.storing_procedure && ms.skip_level == 0) {
        if (debug_line(ex.buffer, line, step_over.used) != TRUE) {
            report_here(ex, "[Macro aborted]");
            return {true, FALSE};
        }
    }
    const Directive* directive = nullptr;
    if (line.front() == '!') {
        directive = find_directive(line.substr(1));
        if (!directive) {
            report_here(ex, "%%Unknown Directive");
            return {true, FALSE};
        }
        if (directive->id == DirectiveId::endm) {
            end_storing();
            return {};
        }
    }
    if (ms.storing_procedure) {
        Buffer* procedure = ms.procedure_being_stored;
        if (!procedure || append_line(procedure, line) != TRUE) {
            report_here(ex, "Out of memory while storing macro");
            return {true, FALSE};
        }
        return {};
    }
    if (line.front() == '*') return {};  // a label
    DirectiveResult result;
    // A cause outlives the line only while lines fail one inside another, so the
    // lines around a failing one name the same cause.
    ms.line_failure.clear();
    if (directive) {
        result = run_directive(ex, *directive, directive_arguments(line));
        ms.line_failure.clear();  // a directive reports its own failures
    } else {
        int status = run_macro_line(line);
        if (status != TRUE && !ms.unwinding) {
            show_failing_line(ex);
            report_here(ex, ms.line_failure.empty() ? std::string_view("%%Macro Failed") : ms.line_failure);
            result = {true, status};
        } else {
            ms.line_failure.clear();
        }
    }
    if (ms.unwinding) return {true, ms.unwind_status};
    return result;
}

int run_body(MacroExecution& ex) {
    while (ex.next < ex.lines.size() && !core_state.exit_requested) {
        ex.current = ex.next++;
        if (abort_key_typed()) {
            sound_bell();
            report_here(ex, "[Macro aborted]");
            unwind(ABORT);
            return ABORT;
        }
        std::string_view line = skip_leading_blanks(ex.lines[ex.current]);
        if (line.empty() || line.front() == ';') continue;
        DirectiveResult result = run_line(ex, line);
        if (result.ends) return result.status;
    }
    return TRUE;
}

// The replies for the parameters, taken in the caller's scope (before the frame of
// the procedure hides the caller's locals): from the calling command line, or asked.
int take_parameters(const std::vector<std::string>& names, std::vector<std::string>& replies) {
    for (size_t i = 0; i < names.size(); ++i) {
        std::string reply;
        int status = prompt_string("Argument: ", reply, ARGUMENT_SIZE);
        if (status != TRUE) return status;
        replies.push_back(std::move(reply));
    }
    return TRUE;
}

}  // namespace

int execute_procedure_buffer(Buffer* buffer) {
    MacroState& ms = macro_state;
    if (!buffer) return FALSE;
    if (ms.unwinding) return ms.unwind_status;
    if (ms.execution_depth >= MAX_EXECUTION_DEPTH) {
        const MacroExecution* caller = ms.execution;
        report_macro_error("%%Procedures nested too deeply", caller ? caller->buffer : buffer,
                           caller ? static_cast<int>(caller->current + 1) : 1);
        unwind(FALSE);
        return FALSE;
    }
    MacroExecution ex;
    ex.buffer = buffer;
    ExecutionScope scope(ex);
    if (!scan_macro_buffer(ex)) return FALSE;
    core_state.this_flag = core_state.last_flag;
    if (buffer->param_count < 0) buffer->param_count = 0;

    // A copy: a reply may come from a &call that stores this procedure anew.
    const std::vector<std::string> names = buffer->params;
    std::vector<std::string> replies;
    int status = take_parameters(names, replies);
    if (status != TRUE) return status;
    try {
        push_variable_frame(buffer, static_cast<int>(names.size()) + ex.local_count);
    } catch (const std::bad_alloc&) {
        report_macro_error("%%Out of memory allocating locals", buffer, 1);
        return FALSE;
    }
    scope.frame_pushed = true;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i];
        assign_variable(find_variable(name, SCOPE_LOCAL), replies[i]);
    }
    return run_body(ex);
}

void begin_storing(Buffer* procedure) {
    end_storing();
    // Counted as executing while stored into, so it cannot be deleted meanwhile.
    ++procedure->exec_count;
    macro_state.storing_procedure = true;
    macro_state.procedure_being_stored = procedure;
}

void end_storing() {
    if (Buffer* procedure = macro_state.procedure_being_stored) --procedure->exec_count;
    macro_state.storing_procedure = false;
    macro_state.procedure_being_stored = nullptr;
}
