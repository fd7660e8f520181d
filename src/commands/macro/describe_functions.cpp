// describe-functions: the function table as a listing buffer.
#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/functions.h"
#include "text/buffer.h"
#include "text/line.h"

// Each call refills the same buffer from the function table, one "&name" per line. A failed append
// returns at once, so the buffer is then not shown.
int cmd_describe_functions(int, int) {
    Buffer* list = find_buffer("Function list", true, BF_INVISIBLE);
    // Dropped before clear_buffer is called, since the old listing holds nothing worth keeping.
    if (list) list->flags &= ~BF_CHANGED;
    if (!list || clear_buffer(list) != TRUE) {
        write_message("Can not display function list");
        return FALSE;
    }
    write_message("[Building function list]");
    for (const FunctionEntry& entry : function_table)
        if (append_line(list, "&" + std::string(entry.name)) != TRUE) return FALSE;
    if (append_line(list, "") != TRUE) return FALSE;
    int status = show_buffer(list);
    erase_message();
    return status;
}
