// store-procedure, execute-procedure (run), execute-buffer, execute-file (source).
#include "services/files/buffer_naming.h"
#include "services/files/file_read.h"
#include "top/macro/procedure_commands.h"

#include "services/core/editor_buffers.h"
#include "services/core/path_search.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "services/macro/command_line.h"
#include "top/macro/interpreter.h"
#include "services/macro/macro_state.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

constexpr int PROCEDURE_NAME_SIZE = 126;  // at most 125 characters
constexpr int PARAMETER_NAME_SIZE = 16;   // at most 15 characters
constexpr int REPLY_SIZE = 128;
constexpr int FILE_REPLY_SIZE = static_cast<int>(FILE_NAME_MAX) + 1;

// Runs the buffer n times, stopping at the first status that is not TRUE; a count
// of 0 or less runs nothing.
int execute_times(Buffer* buffer, int n) {
    int status = TRUE;
    for (int i = 0; i < n && status == TRUE; ++i) status = execute_procedure_buffer(buffer);
    return status;
}

}  // namespace

int run_macro_file(const std::string& file_name) {
    std::string name = make_buffer_name(file_name);
    make_unique_buffer_name(name);
    Buffer* buffer = find_buffer(name, true, 0);
    if (!buffer) return FALSE;
    buffer->modes = MD_VIEW;
    // Current for the read only: no window changes. Afterwards the current buffer is
    // the current window's again, also when a $readhook switched it to another.
    Buffer* current = text_state.current_buffer;
    text_state.current_buffer = buffer;
    int status = read_file_into_buffer(file_name);
    Window* window = window_state.current_window;
    text_state.current_buffer = window && window->buffer ? window->buffer : current;
    if (status != TRUE) return status;
    status = execute_procedure_buffer(buffer);
    if (status != TRUE) return status;
    if (buffer->view_count == 0 && buffer->exec_count == 0) {
        // Its text is the file's: nothing to ask about.
        buffer->flags &= ~BF_CHANGED;
        kill_buffer(buffer);
    }
    return TRUE;
}

int cmd_store_procedure(int, int) {
    if (!macro_state.cmdline_active) return FALSE;
    std::string name;
    next_raw_token(name, PROCEDURE_NAME_SIZE);
    Buffer* procedure = name.empty() ? nullptr : find_buffer("[" + name + "]", true, BF_INVISIBLE);
    if (!procedure || clear_buffer(procedure) != TRUE) {
        write_message("Can not create macro");
        return FALSE;
    }
    procedure->params.clear();
    for (std::string parameter;;) {
        if (next_raw_token(parameter, PARAMETER_NAME_SIZE) != TRUE) break;
        if (parameter.empty() || parameter.front() == ';') break;
        procedure->params.push_back(parameter);
    }
    procedure->param_count = static_cast<int>(procedure->params.size());
    begin_storing(procedure);
    return TRUE;
}

int cmd_execute_procedure(int, int n) {
    std::string name;
    int status = prompt_string("Execute procedure: ", name, REPLY_SIZE);
    if (status != TRUE) return status;
    Buffer* procedure = find_buffer("[" + name + "]", false, 0);
    if (!procedure) {
        write_message("No such procedure");
        return FALSE;
    }
    return execute_times(procedure, n);
}

int cmd_execute_buffer(int, int n) {
    Buffer* current = text_state.current_buffer;
    Buffer* buffer = prompt_buffer("Execute buffer: ", current ? current->name : std::string(), false);
    if (!buffer) return ABORT;
    return execute_times(buffer, n);
}

int cmd_execute_file(int, int n) {
    std::string name;
    int status = prompt_string("File to execute: ", name, FILE_REPLY_SIZE);
    if (status != TRUE) return status;
    std::string refused;
    std::string found = find_on_path(name, true, &refused);
    if (found.empty() && name.find('.') == std::string::npos) found = find_on_path(name + ".cmd", true, &refused);
    if (found.empty()) {
        // A FIFO or device of the name is never read: it could block the editor.
        if (!refused.empty()) write_message("%%Not a regular file: %s", refused);
        else if (!macro_state.cmdline_active) write_message("%%No such file as %s", name);
        return FALSE;
    }
    status = TRUE;
    for (int i = 0; i < n && status == TRUE; ++i) status = run_macro_file(found);
    return status;
}
