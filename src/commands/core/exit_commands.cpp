// Leaving the editor, with and without saving.
#include "services/core/command_core.h"
#include "commands/core/exit_commands.h"
#include "ground/message.h"
#include "commands/files/file_commands.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

int request_exit(int value) {
    // Only the request is recorded here; the caller goes on running and can still clear the
    // message line.
    core_state.exit_requested = true;
    core_state.gflags |= GF_EXIT;
    core_state.exit_value = value;
    return TRUE;
}

int cmd_exit_ozmin(int f, int n) {
    // An argument skips the question and becomes the exit value: 3 exits with 3, no argument with
    // 0.
    if (!f && any_changed_buffer()) {
        int answer = prompt_yes_no("Modified buffers exist. Leave anyway");
        if (answer != TRUE) {
            erase_message();
            return answer;
        }
    }
    request_exit(f ? n : 0);
    erase_message();
    return TRUE;
}

int cmd_quick_exit(int f, int n) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        if (!(b->flags & BF_CHANGED) || (b->flags & BF_INVISIBLE)) continue;
        write_message("[Saving %s]", b->file_name);
        // The first failed save returns before the exit is requested, leaving the editor running
        // and later buffers unsaved.
        int status = save_buffer(b);
        if (status != TRUE) return status;
    }
    cmd_exit_ozmin(f, n);
    return TRUE;
}
