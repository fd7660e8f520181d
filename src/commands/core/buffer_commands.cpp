// The buffer commands: choosing, popping, deleting, renaming and unmarking buffers.
#include "commands/core/buffer_commands.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

// The buffer named at a prompt whose default is the next visible buffer.
Buffer* prompt_for_buffer(std::string_view prompt) {
    // "main" is offered when there is no other visible buffer to suggest.
    Buffer* next = default_next_buffer();
    std::string default_name = next ? next->name : std::string("main");
    return prompt_buffer(prompt, default_name, true);
}

}  // namespace

int cmd_select_buffer(int f, int) {
    Buffer* b = prompt_for_buffer("Use buffer");
    if (!b) return ABORT;
    // An argument hides the chosen buffer: the plain "[Buffers]" listing then leaves it out, and
    // cmd_quick_exit does not save it.
    if (f) b->flags |= BF_INVISIBLE;
    return switch_to_buffer(b);
}

int cmd_next_buffer(int f, int n) {
    if (!f) n = 1;
    if (n <= 0) return FALSE;
    int status = TRUE;
    // The next buffer is looked up afresh after each switch, so an argument of 3 makes three
    // single steps. The first failing switch ends the walk and gives its status.
    while (n-- > 0) {
        Buffer* b = default_next_buffer();
        if (!b) return FALSE;
        status = switch_to_buffer(b);
        if (status != TRUE) break;
    }
    return status;
}

int cmd_pop_buffer(int f, int) {
    Buffer* b = prompt_for_buffer("Pop buffer");
    if (!b) return ABORT;
    if (f) b->flags |= BF_INVISIBLE;
    return popup_list(b);
}

int cmd_delete_buffer(int, int) {
    Buffer* b = prompt_for_buffer("Kill buffer");
    if (!b) return ABORT;
    return kill_buffer(b);
}

int cmd_name_buffer(int, int) {
    Buffer* current = text_state.current_buffer;
    for (;;) {
        std::string reply;
        if (prompt_string("Change buffer name to: ", reply, BUFFER_NAME_MAX + 1) != TRUE) return FALSE;
        if (reply.empty()) return FALSE;
        // The cut comes before the lookup, so the name tested for a clash is exactly the one that
        // is stored.
        if (reply.size() > BUFFER_NAME_MAX) reply.resize(BUFFER_NAME_MAX);
        Buffer* other = find_buffer(reply, false, 0);
        // The buffer's own present name is no clash and is accepted.
        if (other && other != current) continue;  // taken: ask again
        current->name = reply;
        flag_mode_lines();
        erase_message();
        return TRUE;
    }
}

int cmd_list_buffers(int f, int) {
    int status = make_buffer_list(f);
    if (status != TRUE) return status;
    Buffer* list = find_buffer("[Buffers]", false, 0);
    return list ? show_buffer(list) : FALSE;
}

int cmd_unmark_buffer(int, int) {
    // Only the mark goes; nothing is written. cmd_quick_exit will pass this buffer by until it is
    // marked as changed again.
    text_state.current_buffer->flags &= ~BF_CHANGED;
    flag_mode_lines();
    return TRUE;
}
