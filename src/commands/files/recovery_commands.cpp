// The commands on recovery files: view-recovery-file puts the newest recovery file of
// the current buffer's file in the other window (made by splitting when there is one
// window), in VIEW mode, so the two texts can be compared; recover-file takes it.
#include "commands/files/recovery_commands.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "services/files/recovery_files.h"
#include "text/buffer.h"

namespace {

// The newest recovery file of the current buffer's file, whatever its age.
std::optional<std::string> newest_recovery_file() {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return std::nullopt;
    if (buffer->file_name.empty()) {
        write_message("No file name");
        return std::nullopt;
    }
    RecoveryFiles found = recovery_files_of(buffer->file_name, std::numeric_limits<int64_t>::min());
    if (found.names.empty()) {
        write_message("[No recovery file of %s]", buffer->file_name);
        return std::nullopt;
    }
    return found.names.front();
}

}  // namespace

int cmd_view_recovery_file(int, int) {
    auto recovery = newest_recovery_file();
    if (!recovery) return FALSE;
    if (window_count() == 1 && cmd_split_current_window(FALSE, 1) != TRUE) return FALSE;
    int status = cmd_next_window(FALSE, 1);
    if (status != TRUE) return status;
    status = visit_file(*recovery);
    if (status == TRUE && text_state.current_buffer) {
        text_state.current_buffer->modes |= MD_VIEW;
        flag_mode_lines();
    }
    return status;
}

int cmd_recover_file(int, int) {
    if (in_view_mode()) return refuse_in_view_mode();
    auto recovery = newest_recovery_file();
    if (!recovery) return FALSE;
    Buffer* buffer = text_state.current_buffer;
    // The buffer stays the file's: its name, and what it knows of the file on disk.
    struct FileOfBuffer {
        std::string name, identity_name;
        uint64_t device, inode;
        int64_t mtime_ns, size;
    } kept{buffer->file_name, buffer->file_identity_name, buffer->file_device, buffer->file_inode,
           buffer->file_mtime_ns, buffer->file_size};
    int status = read_file_guarded(*recovery);
    if (buffer->file_name == *recovery) {
        buffer->file_name = kept.name;
        buffer->file_identity_name = kept.identity_name;
        buffer->file_device = kept.device;
        buffer->file_inode = kept.inode;
        buffer->file_mtime_ns = kept.mtime_ns;
        buffer->file_size = kept.size;
        flag_mode_lines();
    }
    if (status != TRUE) return status;
    buffer->flags |= BF_CHANGED;
    write_message("[Recovered the text of %s; save-file writes it to %s]", *recovery, buffer->file_name);
    return TRUE;
}
