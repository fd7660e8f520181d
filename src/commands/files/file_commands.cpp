// The file commands and visit_file.
#include "commands/files/file_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>

#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "services/files/buffer_naming.h"
#include "services/files/directory_list.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_write.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int NAME_REPLY_SIZE = static_cast<int>(FILE_NAME_MAX) + 1;

// Shows an old buffer with its dot about the middle of the window.
int show_old_buffer(Buffer* buffer) {
    int status = switch_to_buffer(buffer);
    if (status != TRUE) return status;
    Window* w = window_state.current_window;
    Line* top = w->dot_line;
    for (int i = w->text_rows / 2; i > 0 && top->prev != buffer->header_line; i--) top = top->prev;
    w->top_line = top;
    w->flags |= WIN_REDRAW | WIN_MODELINE;
    write_message("[Old buffer]");
    return TRUE;
}

// Asks until the buffer name is free; from a command line the proposal is taken.
int choose_buffer_name(std::string& name) {
    while (find_buffer(name, false, 0)) {
        make_unique_buffer_name(name);
        if (macro_state.cmdline_active) break;
        std::string prompt = "Buffer name[" + name + "]: ";
        std::string reply;
        int status = prompt_string(prompt, reply, static_cast<int>(BUFFER_NAME_MAX) + 1);
        if (status == ABORT) return ABORT;
        if (status == TRUE && !reply.empty()) name = reply;
    }
    return TRUE;
}

std::optional<std::string> ask_file_name(std::string_view prompt,
                                         CompletionAnswer answer = CompletionAnswer::at_once) {
    return prompt_file_name(prompt, answer);
}

void mark_saved(Buffer* buffer) {
    buffer->flags &= ~BF_CHANGED;
    flag_mode_lines();
}

// True when the file now on disk is not the one last read or written.
bool changed_on_disk(const Buffer* buffer) {
    if (buffer->file_size < 0 || buffer->file_identity_name != buffer->file_name) return false;
    FileIdentity now;
    if (!file_identity_of(buffer->file_name, now)) return false;
    return now.device != buffer->file_device || now.inode != buffer->file_inode ||
           now.mtime_ns != buffer->file_mtime_ns || now.size != buffer->file_size;
}

// Each reason to hesitate gets its own question: a yes to one says nothing about
// the others (a narrowed save drops the hidden lines from the file).
bool save_confirmed(const Buffer* buffer) {
    const bool reasons[] = {(buffer->flags & BF_TRUNCATED) != 0, (buffer->flags & BF_NARROWED) != 0,
                            changed_on_disk(buffer)};
    const char* questions[] = {"Truncated file..write it out", "Narrowed Buffer..write it out",
                               "File changed on disk..write it out"};
    for (size_t i = 0; i < std::size(questions); i++) {
        if (reasons[i] && prompt_yes_no(questions[i]) != TRUE) {
            write_message("[Aborted]");
            return false;
        }
    }
    return true;
}

// Typed at the keyboard, writing over an existing file that is not the buffer's own
// (by device and inode, whatever the name) asks first; a macro writes as it always did.
int overwrite_allowed(const Buffer* buffer, const std::string& name) {
    if (macro_state.cmdline_active) return TRUE;
    struct stat target{};
    if (stat(name.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) return TRUE;
    struct stat own{};
    if (!buffer->file_name.empty() && stat(buffer->file_name.c_str(), &own) == 0 &&
        own.st_dev == target.st_dev && own.st_ino == target.st_ino)
        return TRUE;
    int answer = prompt_yes_no("File exists, overwrite");
    if (answer != TRUE) write_message("[Aborted]");
    return answer;
}

// write-file's work once the name is known: the buffer then belongs to that file.
int write_to_new_name(Buffer* buffer, const std::string& name) {
    int status = overwrite_allowed(buffer, name);
    if (status != TRUE) return status;
    status = write_buffer_to_file(buffer, name, "w");
    if (status == TRUE) {
        buffer->file_name = name;
        mark_saved(buffer);
    }
    return status;
}

}  // namespace

int visit_file(std::string file_name) {
    // A directory is no text to edit: refuse it before a buffer is made for it
    // (its buffer name would be empty, and no prompt could choose it again).
    struct stat st{};
    if (!file_name.empty() && stat(file_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        write_message("Cannot read file: %s", std::strerror(EISDIR));
        return FALSE;
    }
    if (Buffer* old = find_file_buffer(file_name)) return show_old_buffer(old);
    std::string name = make_buffer_name(file_name);
    int status = choose_buffer_name(name);
    if (status != TRUE) return status;
    Buffer* buffer = find_buffer(name, true, 0);
    if (!buffer) {
        write_message("Cannot create buffer");
        return FALSE;
    }
    if (file_state.newscreen) {
        Screen* screen = find_screen(buffer->name);
        if (!screen) screen = make_screen(buffer->name, buffer);
        if (screen) switch_screen(screen, true);
    }
    if (text_state.current_buffer != buffer) {
        status = switch_to_buffer(buffer);
        if (status != TRUE) return status;
    }
    return read_file_guarded(file_name);
}

int cmd_find_file(int, int) {
    auto name = ask_file_name("Find file");
    if (!name) return FALSE;
    return visit_file(*name);
}

int cmd_view_file(int, int) {
    auto name = ask_file_name("View file");
    if (!name) return FALSE;
    int status = visit_file(*name);
    if (status == TRUE && text_state.current_buffer) {
        text_state.current_buffer->modes |= MD_VIEW;
        flag_mode_lines();
    }
    return status;
}

int cmd_read_file(int, int) {
    auto name = ask_file_name("Read file");
    if (!name) return FALSE;
    return read_file_guarded(*name);
}

int cmd_insert_file(int, int) {
    Buffer* buffer = text_state.current_buffer;
    Window* window = window_state.current_window;
    if (!buffer || !window) return FALSE;
    if (in_view_mode()) return refuse_in_view_mode();
    auto name = ask_file_name("Insert file");
    if (!name) return FALSE;
    Line* before = window->dot_line->prev;
    int status = insert_file_at_dot(*name);
    if (text_state.yankflag && before->next != window->dot_line) {
        window->dot_line = before->next;
        window->dot_offset = 0;
        window->flags |= WIN_MOVED;
        buffer->dot_line = window->dot_line;
        buffer->dot_offset = 0;
    }
    return status;
}

int save_buffer(Buffer* buffer) {
    if (!buffer) return FALSE;
    if (buffer->modes & MD_VIEW) return refuse_in_view_mode();
    if (!(buffer->flags & BF_CHANGED)) return TRUE;
    if (buffer->file_name.empty()) {
        write_message("No file name");
        return FALSE;
    }
    if (!save_confirmed(buffer)) return FALSE;
    int status = write_buffer_to_file(buffer, buffer->file_name, "w");
    if (status == TRUE) mark_saved(buffer);
    return status;
}

int cmd_save_file(int, int) {
    Buffer* buffer = text_state.current_buffer;
    // Typed at the keyboard, a changed buffer without a file asks for one, as
    // write-file does; a macro, and restricted mode (no file but its own), get
    // "No file name".
    if (buffer && buffer->file_name.empty() && (buffer->flags & BF_CHANGED) && !(buffer->modes & MD_VIEW) &&
        !macro_state.cmdline_active && !core_state.restricted) {
        auto name = ask_file_name("Write file: ", CompletionAnswer::on_enter);
        if (!name) return FALSE;
        if (name->empty()) {
            write_message("No file name");
            return FALSE;
        }
        if (!save_confirmed(buffer)) return FALSE;
        return write_to_new_name(buffer, *name);
    }
    return save_buffer(buffer);
}

int cmd_write_file(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    auto name = ask_file_name("Write file: ", CompletionAnswer::on_enter);
    if (!name) return FALSE;
    return write_to_new_name(buffer, *name);
}

int cmd_append_file(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    auto name = ask_file_name("Append file: ", CompletionAnswer::on_enter);
    if (!name) return FALSE;
    // The buffer's own file is not written, so its changes are still unsaved: the
    // changed flag stays, and leaving the editor still warns about them.
    int status = write_buffer_to_file(buffer, *name, "a");
    if (status == TRUE) flag_mode_lines();
    return status;
}

int cmd_change_file_name(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    std::string reply;
    int status = prompt_string("Name: ", reply, NAME_REPLY_SIZE);
    if (status == ABORT) return ABORT;
    buffer->file_name = status == TRUE ? reply : std::string();
    flag_mode_lines();
    buffer->modes &= ~MD_VIEW;
    return TRUE;
}

int cmd_show_files(int, int) {
    std::string reply;
    int status = prompt_string("Directory to show: ", reply, static_cast<int>(FILE_NAME_MAX) + 1);
    if (status == ABORT) return ABORT;
    if (status != TRUE) reply.clear();
    Buffer* list = find_buffer("File List", true, BF_INVISIBLE);
    if (!list || clear_buffer(list) != TRUE) {
        write_message("Can not display file list");
        return FALSE;
    }
    write_message("[Building File List]");
    for (auto name = list_first_file(reply); name; name = list_next_file()) {
        if (append_line(list, *name) != TRUE) return FALSE;
    }
    status = show_buffer(list);
    erase_message();
    return status;
}
