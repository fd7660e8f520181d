// The editor's side of buffers: switching runs the hooks and reads a file named at
// start-up (a read that left an existing file unread marks the buffer truncated),
// clearing asks before changes go, deleting drops the bindings and hooks that name
// the buffer.
#include <initializer_list>

#include "services/core/bindings.h"
#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/undo.h"

namespace {

void copy_window_position(Window* to, const Window* from) {
    to->dot_line = from->dot_line;
    to->dot_offset = from->dot_offset;
    to->mark_line = from->mark_line;
    to->mark_offset = from->mark_offset;
    to->first_column = from->first_column;
}

// A hook that runs a deleted procedure would run freed memory: it runs nothing instead.
void remove_procedure_hooks(Buffer* buffer) {
    HookState& s = hook_state;
    for (KeyBinding* hook : {&s.cmdhook, &s.wraphook, &s.readhook, &s.writehook, &s.bufhook,
                             &s.exbhook, &s.exithook})
        if (hook->kind == BIND_PROCEDURE && hook->procedure == buffer) *hook = KeyBinding{};
}

}  // namespace

int clear_buffer(Buffer* buffer) {
    if (!(buffer->flags & BF_INVISIBLE) && (buffer->flags & BF_CHANGED)) {
        int answer = prompt_yes_no("Discard changes");
        if (answer != TRUE) return answer;
    }
    buffer_discard_text(buffer);
    return TRUE;
}

int switch_to_buffer(Buffer* buffer) {
    run_hook(hook_state.exbhook);
    Window* cw = window_state.current_window;
    if (cw) window_release_buffer(cw);
    ++text_state.use_counter;
    text_state.current_buffer = buffer;
    buffer->last_used = text_state.use_counter;
    if (!buffer->active) {
        read_file_guarded(buffer->file_name);
        buffer->dot_line = buffer->header_line->next;
        buffer->dot_offset = 0;
        buffer->active = true;
    }
    if (cw) {
        bool first_window = buffer->view_count == 0;
        window_attach(cw, buffer);
        cw->top_line = buffer->header_line;
        cw->flags |= WIN_REFRAME | WIN_REDRAW | WIN_MODELINE;
        if (first_window) {
            cw->dot_line = buffer->dot_line ? buffer->dot_line : buffer->header_line;
            cw->dot_offset = buffer->dot_offset;
            cw->mark_line = buffer->mark_line;
            cw->mark_offset = buffer->mark_offset;
            cw->first_column = buffer->first_column;
        } else {
            Window* other = nullptr;
            for_each_window([&](Window* w) {
                if (!other && w != cw && w->buffer == buffer) other = w;
            });
            if (other) copy_window_position(cw, other);
        }
    }
    run_hook(hook_state.bufhook);
    return TRUE;
}

int read_file_guarded(const std::string& file_name) {
    // A file the user named: a FIFO or a device is read as a stream.
    int status = read_file_into_buffer(file_name, true);
    Buffer* buffer = text_state.current_buffer;
    if (status != TRUE && buffer && buffer->file_name == file_name &&
        buffer->header_line->next == buffer->header_line &&
        file_exists(file_name))
        buffer->flags |= BF_TRUNCATED;
    return status;
}

int kill_buffer(Buffer* buffer) {
    if (buffer->view_count != 0) {
        write_message("Buffer is being displayed");
        return FALSE;
    }
    if (buffer->exec_count != 0) {
        write_message("%%Can not kill an executing buffer");
        return FALSE;
    }
    // Asked before anything goes: a buffer kept at "Discard changes" keeps its key
    // bindings, hooks, parameters and undo history too.
    if (!(buffer->flags & BF_INVISIBLE) && (buffer->flags & BF_CHANGED)) {
        int answer = prompt_yes_no("Discard changes");
        if (answer != TRUE) return answer;
        buffer->flags &= ~BF_CHANGED;
    }
    buffer->params.clear();
    remove_procedure_bindings(buffer);
    remove_procedure_hooks(buffer);
    discard_undo(buffer);
    int status = clear_buffer(buffer);
    if (status != TRUE) return status;
    buffer_delete(buffer);
    return TRUE;
}
