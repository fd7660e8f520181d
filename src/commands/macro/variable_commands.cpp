// set, global, local, display and describe-variables.
#include "commands/macro/variable_commands.h"

#include <string>

#include "services/core/editor_buffers.h"
#include "services/core/key_input.h"
#include "display/display.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "services/macro/editor_variables.h"
#include "services/macro/expression.h"
#include "services/macro/macro_state.h"
#include "services/macro/value.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Names in listings are padded to this width; longer ones are followed at once by
// the value.
constexpr size_t LISTING_NAME_WIDTH = 14;

// The variable's name: the next token of the running line as it stands (not
// evaluated), else typed at the prompt.
int read_variable_name(std::string_view prompt, std::string& name) {
    if (macro_state.cmdline_active) return next_raw_token(name, VARIABLE_NAME_SIZE);
    return prompt_string(prompt, name, VARIABLE_NAME_SIZE);
}

// The name found, or none after the message.
bool find_or_say(std::string& name, VariableScope scope, VariableRef& ref) {
    ref = find_variable(name, scope);
    if (ref.kind != VariableKind::none) return true;
    write_message("%%No such variable as '%s'", name);
    return false;
}

// While $debug is on, a trace of what was done, shown until a key is typed; true when
// that key was the abort key.
bool trace_aborted(std::string_view text) {
    force_message(text);
    update_display(true);
    if (get_key() != prompt_state.abort_key) return false;
    force_message("[Macro aborted]");
    return true;
}

// global and local: the variable gets the empty value, also when it existed.
int declare(std::string_view prompt, VariableScope scope, std::string_view trace) {
    std::string name;
    int status = read_variable_name(prompt, name);
    if (status != TRUE) return status;
    VariableRef ref;
    if (!find_or_say(name, scope, ref)) return FALSE;
    status = assign_variable(ref, "");
    if (macro_state.debug && trace_aborted("(((" + std::string(trace) + name + ")))")) return FALSE;
    return status;
}

std::string listing_line(std::string_view name, std::string_view value) {
    std::string line(name);
    if (line.size() < LISTING_NAME_WIDTH) line.resize(LISTING_NAME_WIDTH, ' ');
    line += value;
    return line;
}

std::string frame_header(const VariableFrame& frame) {
    if (!frame.owner) return "----- Global User Variables -----";
    std::string header = "----- Defined in " + frame.owner->name;
    if (!frame.owner->params.empty()) {
        header += '(';
        for (size_t i = 0; i < frame.owner->params.size(); ++i) {
            if (i) header += ", ";
            header += frame.owner->params[i];
        }
        header += ')';
    }
    return header + " -----";
}

int fill_variable_list(Buffer* list) {
    for (int i = 0; i < editor_variable_count(); ++i) {
        std::string name = "$" + std::string(editor_variable_name(i));
        if (append_line(list, listing_line(name, editor_variable_value(i))) != TRUE) return FALSE;
    }
    for (size_t f = macro_state.frames.size(); f-- > 0;) {
        const VariableFrame& frame = macro_state.frames[f];
        if (append_line(list, "") != TRUE || append_line(list, frame_header(frame)) != TRUE) return FALSE;
        for (const VariableSlot& slot : frame.slots)
            if (append_line(list, listing_line("%" + slot.name, slot.value.value_or(""))) != TRUE)
                return FALSE;
    }
    return TRUE;
}

// A value cut to fit would put less than the user's text in place of the line: $line
// takes no cut value (its rest would be lost without a word).
bool refuses_cut_values(const VariableRef& ref) {
    return ref.kind == VariableKind::editor && editor_variable_name(ref.index) == "line";
}

}  // namespace

int cmd_set(int f, int n) {
    std::string name;
    int status = read_variable_name("Variable to set: ", name);
    if (status != TRUE) return status;
    VariableRef ref;
    if (!find_or_say(name, SCOPE_GLOBAL, ref)) return FALSE;

    std::string value;
    if (f) {
        value = number_text(n);
    } else {
        // Typed, an empty reply is a valid empty value; from a line, FALSE is an
        // argument that failed (an empty token gives TRUE).
        bool from_line = macro_state.cmdline_active;
        macro_state.value_cut = false;
        status = prompt_string("Value: ", value, static_cast<int>(VALUE_MAX) + 1);
        if (status == ABORT || (status != TRUE && from_line)) return status;
        if (macro_state.value_cut && refuses_cut_values(ref)) {
            // Stored as a report shows it: "%%" stands for the message's "%".
            std::string why = "%Value longer than " + std::to_string(VALUE_MAX) + " bytes: " + name + " not set";
            write_message("%s", why);
            macro_state.line_failure = "%" + why;
            return FALSE;
        }
    }
    status = assign_variable(ref, value);
    if (macro_state.debug && name != "%track" && trace_aborted("(((" + name + " <- " + value + ")))"))
        return FALSE;
    return status;
}

int cmd_global(int, int) {
    return declare("Global variable to declare: ", SCOPE_GLOBAL, "Globally declare ");
}

int cmd_local(int, int) {
    return declare("Local variable to declare: ", SCOPE_LOCAL, "Locally declare ");
}

int cmd_display(int, int) {
    std::string name;
    int status = read_variable_name("Variable to display: ", name);
    if (status != TRUE) return status;
    VariableRef ref;
    if (!find_or_say(name, SCOPE_LOOKUP, ref)) return FALSE;
    std::optional<std::string> value = evaluate_token(name);
    force_message(name + " = " + value.value_or(std::string(ERROR_TEXT)));
    update_display(false);
    return TRUE;
}

int cmd_describe_variables(int, int) {
    Buffer* list = find_buffer("Variable list", true, BF_INVISIBLE);
    if (list) list->flags &= ~BF_CHANGED;
    if (!list || clear_buffer(list) != TRUE) {
        write_message("Can not display variable list");
        return FALSE;
    }
    write_message("[Building variable list]");
    if (fill_variable_list(list) != TRUE) return FALSE;
    int status = show_buffer(list);
    erase_message();
    return status;
}
