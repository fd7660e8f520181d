// i-shell, shell-command, execute-program, pipe-command and filter-buffer.
//
// Command lines go to the shell as the one argument after "-c"; the temporary files
// of pipe-command and filter-buffer are never named in them but given to the
// command as its standard descriptors, so no file name is ever parsed by a shell.
#include "commands/files/shell_commands.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "services/core/key_input.h"
#include "services/core/path_search.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/captured_text.h"
#include "commands/files/temp_file.h"
#include "commands/files/terminal_handover.h"
#include "services/macro/macro_state.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/view.h"

namespace {

// Room for the reply of the command prompts; a reply that fills it may have been
// cut and is not run.
constexpr int COMMAND_TEXT_SIZE = 1024;
// The most of a failed filter's error output shown on the message line.
constexpr size_t ERROR_TEXT_MAX = 120;

int ask_command_text(std::string_view prompt, std::string& reply) {
    int status = prompt_string(prompt, reply, COMMAND_TEXT_SIZE);
    if (status != TRUE) return status;
    if (reply.size() >= static_cast<size_t>(COMMAND_TEXT_SIZE - 1)) {
        write_message("%%Command line too long");
        return FALSE;
    }
    return TRUE;
}

std::vector<std::string> blank_separated(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// "[Exit status 1]" and the like on the message line; nothing for a success.
void report_outcome(const ChildResult& result) {
    std::string text = child_outcome_text(result);
    if (text.empty()) return;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    write_message("[%s]", text);
}

// The first line of what a failed command wrote to its standard error.
std::string first_error_line(int fd) {
    CapturedLines lines(fd);
    std::string_view line;
    while (next_captured_line(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) continue;
        return std::string(line.substr(0, ERROR_TEXT_MAX));
    }
    return {};
}

// A shell command or program the user works with: the terminal and its screen are
// the child's, and unless a command line runs it, "[End]" waits for a key.
template <typename Run> int run_with_pause(Run run) {
    ChildResult result;
    {
        TerminalHandover handover(HandoverKind::screen);
        result = run(handover.standard());
        if (!macro_state.cmdline_active) handover.pause(child_outcome_text(result));
        handover.take_back();
    }
    report_outcome(result);
    return TRUE;
}

// The window of the current screen that shows buffer b, or nullptr.
Window* window_showing(const Buffer* b) {
    for (Window* w = window_list(); w; w = w->next)
        if (w->buffer == b) return w;
    return nullptr;
}

// The buffer "command" gets the captured lines and no file, in VIEW mode,
// unchanged; `count` tells how many went in. FALSE when a line could not be
// stored or read (the reading's problem said), ABORT when the abort key stopped
// it; either way the buffer is marked as incomplete.
int fill_command_buffer(Buffer* command, CapturedLines& lines, long long& count) {
    buffer_discard_text(command);
    command->file_name.clear();
    command->file_identity_name.clear();
    command->file_size = -1;
    command->flags &= ~(BF_CHANGED | BF_TRUNCATED | BF_INVISIBLE);
    command->modes |= MD_VIEW;
    int status = TRUE;
    count = 0;
    std::string_view line;
    while (next_captured_line(lines, line)) {
        if (append_line(command, line) != TRUE) {
            status = FALSE;
            break;
        }
        if (++count % INTERRUPT_STEPS == 0 && keyboard_interrupted()) {
            status = ABORT;
            break;
        }
    }
    if (status == TRUE && !lines.problem.empty()) status = FALSE;
    if (status != TRUE) command->flags |= BF_TRUNCATED;
    Line* first = command->header_line->next;
    command->dot_line = first;
    command->dot_offset = 0;
    views_start_at(command, first);
    return status;
}

}  // namespace

ChildResult run_command_line(std::string_view text, const std::array<int, 3>& standard) {
    ChildSpec spec = shell_command_spec(text);
    spec.standard = standard;
    return run_child(spec);
}

ChildResult run_program(std::string_view text, const std::array<int, 3>& standard) {
    std::vector<std::string> words = blank_separated(text);
    ChildResult not_found;
    not_found.error = ENOENT;
    if (words.empty()) return not_found;
    std::string path = find_on_path(words[0], true);
    if (path.empty()) return not_found;
    ChildSpec spec;
    spec.programs = {path};
    spec.name = words[0];
    spec.arguments.assign(words.begin() + 1, words.end());
    spec.standard = standard;
    return run_child(spec);
}

int cmd_i_shell(int, int) {
    ChildResult result;
    {
        TerminalHandover handover(HandoverKind::screen, true);
        ChildSpec spec = interactive_shell_spec();
        spec.standard = handover.standard();
        result = run_child(spec);
        handover.take_back();
    }
    if (!result.started) {
        write_message("[Cannot start the shell: %s]", std::strerror(result.error));
        return FALSE;
    }
    return TRUE;
}

int cmd_shell_command(int, int) {
    std::string reply;
    int status = ask_command_text("!", reply);
    if (status != TRUE) return status;
    return run_with_pause([&](const std::array<int, 3>& standard) { return run_command_line(reply, standard); });
}

int cmd_execute_program(int, int) {
    std::string reply;
    int status = ask_command_text("$", reply);
    if (status != TRUE) return status;
    return run_with_pause([&](const std::array<int, 3>& standard) { return run_program(reply, standard); });
}

int cmd_pipe_command(int, int) {
    std::string reply;
    if (ask_command_text("@", reply) != TRUE) return FALSE;
    // The old output goes, but not edits the user made in it unasked.
    Buffer* command = find_buffer(COMMAND_BUFFER_NAME, false, 0);
    if (command && command->exec_count != 0) {
        write_message("%%Can not kill an executing buffer");
        return FALSE;
    }
    if (command && (command->flags & BF_CHANGED) && !(command->flags & BF_INVISIBLE) &&
        prompt_yes_no("Discard changes") != TRUE)
        return FALSE;
    TempFile output;
    if (!output) {
        write_message("[Cannot make a temporary file: %s]", std::strerror(output.error));
        return FALSE;
    }
    ChildResult result;
    {
        // Nothing to read but the end of input; error messages join the output.
        TerminalHandover handover(HandoverKind::keyboard);
        result = run_command_line(reply, {-1, output.fd.fd, output.fd.fd});
        handover.take_back();
    }
    if (!result.started) {
        report_outcome(result);
        return FALSE;
    }
    command = find_buffer(COMMAND_BUFFER_NAME, true, 0);
    if (!command) {
        write_message("Cannot create buffer");
        return FALSE;
    }
    // Line by line from the file: the output is never held twice.
    CapturedLines lines(output.fd.fd);
    long long count = 0;
    int filled = fill_command_buffer(command, lines, count);
    if (Window* shown = window_showing(command)) {
        select_window(shown);
    } else {
        int status = cmd_split_current_window(FALSE, 1);
        if (status != TRUE) return status;
        status = switch_to_buffer(command);
        if (status != TRUE) return status;
    }
    for (Window* w = window_list(); w; w = w->next) w->flags |= WIN_MODELINE;
    if (!lines.problem.empty()) {
        write_message("[Cannot read the output: %s]", lines.problem);
        return FALSE;
    }
    // A line that could not be stored has said why ("%Out of memory"); the lines
    // before it stay, marked incomplete.
    if (filled == FALSE) return FALSE;
    std::string outcome = child_outcome_text(result);
    if (filled == ABORT) outcome = "interrupted";
    write_message("[Output: %D line%s%s%s]", count, count == 1 ? "" : "s", outcome.empty() ? "" : ", ", outcome);
    return filled;
}

int cmd_filter_buffer(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    if (in_view_mode()) return refuse_in_view_mode();
    std::string reply;
    int status = ask_command_text("#", reply);
    if (status != TRUE) return status;

    TempFile input, output, errors;
    for (const TempFile* t : {&input, &output, &errors}) {
        if (!*t) {
            write_message("[Cannot write filter file: %s]", std::strerror(t->error));
            return FALSE;
        }
    }
    std::string problem = write_buffer_lines(buffer, input.fd.fd);
    if (problem.empty() && lseek(input.fd.fd, 0, SEEK_SET) != 0) problem = std::strerror(errno);
    if (!problem.empty()) {
        write_message("[Cannot write filter file: %s]", problem);
        return FALSE;
    }

    ChildResult result;
    {
        TerminalHandover handover(HandoverKind::keyboard);
        result = run_command_line(reply, {input.fd.fd, output.fd.fd, errors.fd.fd});
        handover.take_back();
    }
    // Only a filter that ran and succeeded changes the buffer.
    if (!child_succeeded(result)) {
        std::string said = result.started ? first_error_line(errors.fd.fd) : std::string();
        write_message("[Execution failed: %s%s%s]", child_outcome_text(result), said.empty() ? "" : ": ", said);
        return FALSE;
    }
    // The output is read from its file line by line, twice when it differs: once
    // to compare (which mostly stops at the first line), once to take it in.
    CapturedLines same(output.fd.fd);
    bool unchanged = buffer_holds_lines(buffer, same);
    if (!same.problem.empty()) {
        write_message("[Execution failed: cannot read the output: %s]", same.problem);
        return FALSE;
    }
    long long count = same.count;
    if (!unchanged) {
        // Without undo the old text would be gone for good: ask first.
        if (!text_state.undoflag && (buffer->flags & BF_CHANGED)) {
            status = prompt_yes_no("Discard changes");
            if (status != TRUE) return status;
        }
        CapturedLines lines(output.fd.fd);
        status = replace_buffer_text(lines, keyboard_interrupted);
        if (status == ABORT) return cmd_abort_command(FALSE, 1);
        if (!lines.problem.empty()) write_message("[Execution failed: cannot read the output: %s]", lines.problem);
        if (status != TRUE) return status;
        count = lines.count;
        buffer->flags |= BF_CHANGED;
        flag_mode_lines();
    }
    write_message("[Filtered %D line%s]", count, count == 1 ? "" : "s");
    return TRUE;
}
