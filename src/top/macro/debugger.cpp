// The macro debugger: a trace line for each line about to run, and the keys it takes.
#include "top/macro/debugger.h"

#include <string>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "services/macro/value.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

constexpr std::string_view TRACK_SET = "set %track ";
constexpr std::string_view HELP_TEXT =
    "(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug";
constexpr int EXPRESSION_SIZE = 128;

// Sets a flag for the scope and puts back its old value.
struct FlagScope {
    FlagScope(bool& flag, bool value) : flag(flag), saved(flag) { flag = value; }
    ~FlagScope() { flag = saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag;
    bool saved;
};

// Runs a command line for the debugger; $status stays what the macro made it.
void run_keeping_status(const std::string& line) {
    int status = macro_state.status;
    (void)run_macro_line(line);
    macro_state.status = status;
}

// "<<<[=TRACKED]BUFFER:LINE>>>", cut one column short of the terminal's width.
std::string trace_line(Buffer* buffer, std::string_view line) {
    std::string text = "<<<";
    if (!macro_state.track_command.empty()) {
        run_keeping_status(macro_state.track_command);
        text += "[=";
        text += user_variable_value("track");
        text += "]";
    }
    text += buffer->name;
    text += ':';
    text += line;
    text += ">>>";
    int width = terminal().columns - 1;
    if (width >= 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return text;
}

void show(const std::string& text) {
    force_message(text);
    update_display(true);
    // A repaint of the whole screen clears the message line: write it again.
    if (!message_state.message_present) force_message(text);
}

// Reads an expression after the prompt; none when the user aborted.
std::optional<std::string> read_expression(std::string_view prompt) {
    force_message(prompt);
    FlagScope echo(message_state.disinp, true);
    std::string expression;
    if (read_string(expression, EXPRESSION_SIZE, KEY_CTRL | 'M') == ABORT) return std::nullopt;
    return expression;
}

int run_command_named(std::string_view name) {
    const CommandEntry* row = find_command(name);
    return row ? run_command(*row, FALSE, 1) : FALSE;
}

bool is_meta_prefix_key(int key) {
    const KeyBinding* b = find_binding(key);
    return b && b->kind == BIND_COMMAND && b->command && b->command->function == cmd_meta_prefix;
}

}  // namespace

int debug_line(Buffer* buffer, std::string_view line, bool& step_over) {
    // The keys and replies come from the user, not from the line that runs the macro.
    FlagScope from_keyboard(macro_state.cmdline_active, false);
    std::string shown = trace_line(buffer, line);
    for (;;) {
        show(shown);
        int key = get_key();
        if (key & KEY_MOUSE) continue;
        if (is_meta_prefix_key(key)) {
            macro_state.debug = false;
            return TRUE;
        }
        if (key == prompt_state.abort_key) return FALSE;
        switch (key) {
        case ' ':
            return TRUE;
        case '?':
            shown = std::string(HELP_TEXT);
            continue;
        case 'c': {
            FlagScope messages(message_state.discmd, true);
            FlagScope echo(message_state.disinp, true);
            (void)run_command_named("execute-command-line");
            break;
        }
        case 'x': {
            FlagScope messages(message_state.discmd, true);
            FlagScope echo(message_state.disinp, true);
            int status = macro_state.status;
            (void)run_command_named("execute-named-command");
            macro_state.status = status;
            break;
        }
        case 'e': {
            std::optional<std::string> expression = read_expression("Exp:");
            if (!expression) continue;
            run_keeping_status(std::string(TRACK_SET) + *expression);
            force_message(" = [" + std::string(user_variable_value("track")) + "]");
            (void)get_key();
            continue;
        }
        case 's':
            step_over = true;
            macro_state.debug = false;
            return TRUE;
        case 't': {
            std::optional<std::string> expression = read_expression("Exp: ");
            if (!expression) continue;
            macro_state.track_command = std::string(TRACK_SET) + *expression;
            break;
        }
        default:
            sound_bell();
            break;
        }
        shown = trace_line(buffer, line);
    }
}
