// The help command: the help file in a new window, read-only.
#include "services/core/bindings.h"
#include "services/core/editor_buffers.h"
#include "services/core/path_search.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "text/buffer.h"

namespace {
constexpr std::string_view HELP_FILE = "ozmin.hlp";
}

int cmd_help(int, int) {
    Buffer* help = find_buffer(HELP_FILE, false, 0);
    std::string file;
    // The path is searched only if the help buffer does not exist yet. This comes before the
    // split, so a missing file leaves the windows as they were.
    if (!help) {
        file = find_on_path(HELP_FILE, false);
        if (file.empty()) {
            write_message("[Help file is not online]");
            return FALSE;
        }
    }
    if (cmd_split_current_window(FALSE, 1) != TRUE) return FALSE;
    int status = help ? switch_to_buffer(help) : visit_file(file);
    if (status != TRUE) return FALSE;
    Buffer* shown = text_state.current_buffer;
    // Both ways of reaching the buffer end here, so a help buffer that was already loaded gets its
    // view mode and invisible flag again.
    shown->modes |= MD_VIEW;
    shown->flags |= BF_INVISIBLE;
    flag_mode_lines();
    return TRUE;
}
