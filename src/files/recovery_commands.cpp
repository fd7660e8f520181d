// view-recovery-file: the newest recovery file of the current buffer's file in the
// other window (made by splitting when there is one window), in VIEW mode, so the two
// texts can be compared and the wanted one kept.
#include "files/recovery_commands.h"

#include <limits>

#include "core/status.h"
#include "display/message.h"
#include "display/window.h"
#include "files/file_commands.h"
#include "files/recovery_files.h"
#include "text/buffer.h"

int cmd_view_recovery_file(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    if (buffer->file_name.empty()) {
        write_message("No file name");
        return FALSE;
    }
    RecoveryFiles found = recovery_files_of(buffer->file_name, std::numeric_limits<int64_t>::min());
    if (found.names.empty()) {
        write_message("[No recovery file of %s]", buffer->file_name);
        return FALSE;
    }
    if (window_count() == 1 && cmd_split_current_window(FALSE, 1) != TRUE) return FALSE;
    int status = cmd_next_window(FALSE, 1);
    if (status != TRUE) return status;
    status = visit_file(found.names.front());
    if (status == TRUE && text_state.current_buffer) {
        text_state.current_buffer->modes |= MD_VIEW;
        flag_mode_lines();
    }
    return status;
}
