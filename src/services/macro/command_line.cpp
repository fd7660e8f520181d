// Taking arguments from the running command line, and running one line.
#include "services/macro/command_line.h"

#include <climits>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "services/macro/expression.h"
#include "services/macro/macro_services.h"
#include "services/macro/tokenizer.h"
#include "services/macro/value.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

// The only lookup of a command by name in the macro language.
const CommandEntry* command_named(std::string_view name) { return find_command(name); }

// Runs with cmdline_active set, and answers the status; $status keeps it.
template <typename F> int run_with_line_arguments(F run) {
    int status;
    {
        // The inner block ends before the status is stored, so cmdline_active is back at its
        // former value by then. Runs nest: an inner line stores its status first and the outer one
        // overwrites it when it ends.
        CommandLineActive active(true);
        status = run();
    }
    macro_state.status = status;
    return status;
}

// The queued text is taken as it stands, not evaluated. An empty queue leaves out unchanged.
int take_queued(std::string& out, size_t max_length) {
    if (macro_state.arguments.empty()) return FALSE;
    out = macro_state.arguments.front();
    macro_state.arguments.pop_front();
    fit_value(out, max_length);
    return TRUE;
}

}  // namespace

CommandLineActive::CommandLineActive(bool active) : saved(macro_state.cmdline_active) {
    macro_state.cmdline_active = active;
}

CommandLineActive::~CommandLineActive() { macro_state.cmdline_active = saved; }

// Only views are saved, so the outer line's text must stay alive until this scope ends. The
// initializers read the old state before the body replaces it.
RunningLine::RunningLine(std::string_view text)
    : saved_running(macro_state.line_running),
      saved_text(macro_state.cmdline_text),
      saved_cursor(macro_state.cmdline_cursor) {
    macro_state.line_running = true;
    macro_state.cmdline_text = text;
    macro_state.cmdline_cursor = 0;
}

RunningLine::~RunningLine() {
    macro_state.line_running = saved_running;
    macro_state.cmdline_text = saved_text;
    macro_state.cmdline_cursor = saved_cursor;
}

int next_argument(std::string& out, int max_length) {
    // A negative limit counts as 0, which cuts the value to the empty text.
    size_t limit = max_length >= 0 ? static_cast<size_t>(max_length) : 0;
    if (!macro_state.line_running) return take_queued(out, limit);
    // Read whole, then cut like any value: never inside a character, and noted.
    std::string token;
    // The cursor passes the token before it is evaluated, because a function calls back here for
    // its arguments. With "&add 2 3", evaluating "&add" takes 2 and then 3; with the cursor still
    // on "&add" it would get itself.
    macro_state.cmdline_cursor =
        next_token(macro_state.cmdline_text, macro_state.cmdline_cursor, token, INT_MAX);
    fit_value(token, TOKEN_SIZE - 1);
    std::optional<std::string> value;
    {
        CommandLineActive active(true);
        value = evaluate_token(token);
    }
    // Out keeps its old content here, but the token has been used up: the next call reads the one
    // after it.
    if (!value) return FALSE;
    out = std::move(*value);
    fit_value(out, limit);
    return TRUE;
}

int next_raw_token(std::string& out, int size) {
    // Size leaves room for a terminator, so 10 allows 9 characters; 0 or less allows none.
    if (!macro_state.line_running) return take_queued(out, size > 0 ? size - 1 : 0);
    macro_state.cmdline_cursor =
        next_token(macro_state.cmdline_text, macro_state.cmdline_cursor, out, size);
    return TRUE;
}

int run_macro_line(std::string_view text) {
    if (macro_state.skip_level > 0) return TRUE;
    // A copy: the command may change the buffer the line came from.
    const std::string line(text);
    // Declared after line, so it is destroyed first and the running text never outlives the copy
    // it views.
    RunningLine running(line);
    int f = FALSE, n = 1;
    core_state.last_flag = core_state.this_flag;
    core_state.this_flag = 0;

    std::string name;
    int status = next_argument(name, static_cast<int>(VALUE_MAX));
    if (status != TRUE) return status;
    // The kind is that of the evaluated value, not of the token as written. "3 name" gives f TRUE
    // and n 3, and so does "%v name" when %v holds 3.
    if (token_kind(name) != TokenKind::literal) {
        // A count. Its value is evaluated once more; one that gives no value fails
        // the line.
        std::optional<std::string> count = evaluate_token(name);
        if (!count) return FALSE;
        f = TRUE;
        n = to_number(*count);
        status = next_argument(name, static_cast<int>(VALUE_MAX));
        if (status != TRUE) return status;
    }
    // Commands are looked up before procedures, so a procedure with a command's name cannot be
    // reached by this path.
    if (const CommandEntry* command = command_named(name))
        return run_with_line_arguments([&] { return run_command(*command, f, n); });

    Buffer* procedure = find_buffer("[" + name + "]", false, 0);
    if (!procedure) {
        write_message("[No such function]");
        return FALSE;
    }
    return run_with_line_arguments([&] {
        int result = TRUE;
        // A count of 0 or less runs nothing and answers TRUE; otherwise the first status that is
        // not TRUE ends the repetition.
        for (int i = 0; i < n && result == TRUE; ++i)
            result = macro_services.execute_procedure(procedure);
        return result;
    });
}

int cmd_execute_named_command(int f, int n) {
    if (macro_state.cmdline_active) {
        std::string token;
        if (next_raw_token(token, TOKEN_SIZE) != TRUE) return FALSE;
        std::optional<std::string> name = evaluate_token(token);
        if (!name || *name == ERROR_TEXT) return FALSE;
        const CommandEntry* command = command_named(*name);
        if (!command) {
            write_message("[No such function]");
            return FALSE;
        }
        // With the flag off, the command takes its answers from the user, not from the line. The
        // destructor sets it again on return.
        CommandLineActive typed(false);
        return run_command(*command, f, n);
    }
    // An aborted prompt has said so already; only a name that is no command is told.
    std::optional<std::string> name = prompt_name(": ", std::nullopt, NAME_COMMAND, TOKEN_SIZE);
    if (!name) return ABORT;
    const CommandEntry* command = command_named(*name);
    if (!command) {
        write_message("[No such function]");
        return FALSE;
    }
    return run_command(*command, f, n);
}

int cmd_execute_command_line(int, int) {
    std::string line;
    int status = prompt_string(": ", line, TOKEN_SIZE);
    if (status != TRUE) return status;
    // A skip level left above 0 would make run_macro_line answer TRUE without running the line.
    macro_state.skip_level = 0;
    return run_macro_line(line);
}
