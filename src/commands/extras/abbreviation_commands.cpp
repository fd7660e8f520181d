// The abbreviation commands: define, delete, list, and save to or read from a buffer.
#include <algorithm>
#include <string>

#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/extras/abbreviations.h"
#include "services/macro/value.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int NAME_REPLY_SIZE = static_cast<int>(ABBREV_NAME_MAX) + 1;
constexpr int VALUE_REPLY_SIZE = static_cast<int>(ABBREV_VALUE_MAX) + 1;
constexpr size_t LIST_NAME_COLUMNS = 20;
constexpr size_t LIST_VALUE_MAX = 108;
constexpr size_t LIST_LINE_MAX = 127;

// Lines changed behind the primitives' back: every window of the buffer redraws.
void redraw_windows_of(Buffer* buffer) {
    for_each_view(buffer, [](View* v) { v->flags |= WIN_REDRAW; });
}

}  // namespace

int cmd_add_abbrev(int f, int n) {
    std::string name;
    int status = prompt_string("Abbreviation to set: ", name, NAME_REPLY_SIZE);
    if (status != TRUE) return status;
    std::string value;
    if (f) {
        value = number_text(n);
    } else {
        status = prompt_string("Value: ", value, VALUE_REPLY_SIZE);
        if (status == ABORT) return ABORT;
        if (status != TRUE) value.clear();  // an empty expansion is one too
    }
    return abbrev_add(name, value);
}

int cmd_delete_abbrev(int, int) {
    std::string name;
    int status = prompt_string("Abbreviation to delete: ", name, NAME_REPLY_SIZE);
    if (status != TRUE) return status;
    return abbrev_delete(name);
}

int cmd_kill_abbrevs(int, int) { return abbrev_clear(); }

int cmd_describe_abbrevs(int, int) {
    Buffer* list = find_buffer("Abbreviation list", true, BF_INVISIBLE);
    if (list) list->flags &= ~BF_CHANGED;
    if (!list || clear_buffer(list) != TRUE) {
        write_message("Can not display abbreviation list");
        return FALSE;
    }
    write_message("[Building Abbreviation list]");
    for (const AbbrevEntry& entry : abbrev_state.list) {
        std::string line = entry.name;
        line.resize(std::max(line.size(), LIST_NAME_COLUMNS), ' ');
        line += std::string_view(entry.value).substr(0, LIST_VALUE_MAX);
        if (line.size() > LIST_LINE_MAX) line.resize(LIST_LINE_MAX);
        if (append_line(list, line) != TRUE) return FALSE;
    }
    int status = show_buffer(list);
    erase_message();
    return status;
}

// The lines go in with append_line, which records no undo; the buffer is marked
// changed all the same, so leaving the editor asks before they are lost.
int cmd_insert_abbrevs(int, int) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    if (in_view_mode()) return refuse_in_view_mode();
    int status = TRUE;
    for (const AbbrevEntry& entry : abbrev_state.list) {
        if (append_line(buffer, entry.name) != TRUE || append_line(buffer, entry.value) != TRUE) {
            status = FALSE;
            break;
        }
    }
    if (!abbrev_state.list.empty()) {
        buffer->flags |= BF_CHANGED;
        redraw_windows_of(buffer);
        flag_mode_lines();
    }
    return status;
}

int cmd_define_abbrevs(int, int) {
    Buffer* next = default_next_buffer();
    std::string default_name = next ? next->name : std::string("main");
    Buffer* source = prompt_buffer("Define Abbreviations in buffer", default_name, true);
    if (!source) return ABORT;
    if (!source->active) {
        // A file named at start-up is read when its buffer is first shown.
        Buffer* here = text_state.current_buffer;
        if (switch_to_buffer(source) != TRUE) return FALSE;
        if (here && switch_to_buffer(here) != TRUE) return FALSE;
    }
    const Line* header = source->header_line;
    for (const Line* l = header->next; l != header && l->next != header; l = l->next->next) {
        std::string_view name = l->view();
        if (name.empty()) continue;  // no typed word is empty
        if (abbrev_add(name, l->next->view()) != TRUE) return FALSE;
    }
    return TRUE;
}
