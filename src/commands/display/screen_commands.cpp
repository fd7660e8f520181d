// The screen commands: find, cycle, rename, list and delete named screens.
#include <string>

#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "ground/message.h"
#include "display/screen.h"
#include "commands/display/screen_commands.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int name_size = 129;  // replies of up to 128 characters

constexpr std::size_t name_width = 15;  // the name column of the listing
constexpr std::size_t listing_width = 78;

// The new screen opens where the current window is.
void save_current_dot() {
    Window* w = window_state.current_window;
    Buffer* b = text_state.current_buffer;
    if (!w || !b) return;
    // make_screen is handed only the buffer, so the window's dot is copied there first to carry
    // the position over.
    b->dot_line = w->dot_line;
    b->dot_offset = w->dot_offset;
}

std::string screen_column(const std::string& name) {
    // The result is exactly 15 bytes: a longer name is cut, a shorter one filled with blanks,
    // which keeps the buffer names aligned.
    std::string s = name.substr(0, name_width);
    s.resize(name_width, ' ');
    return s;
}

}  // namespace

Screen* make_screen_here(std::string_view name) {
    save_current_dot();
    return make_screen(name, text_state.current_buffer);
}

int cmd_cycle_screens(int, int) {
    // Picks the screen at the end of the list behind the current one. With a single screen that is
    // the current screen itself.
    Screen* last = current_screen();
    while (last && last->next) last = last->next;
    return switch_screen(last, true);
}

int cmd_find_screen(int, int) {
    std::string reply;
    int status = prompt_string("Find Screen: ", reply, name_size);
    if (status != TRUE) return status;
    Screen* s = find_screen(reply);
    // A name that is not found makes a new screen on the current buffer.
    if (!s) s = make_screen_here(reply);
    return switch_screen(s, true);
}

int cmd_delete_screen(int, int) {
    std::string reply;
    int status = prompt_string("Delete Screen: ", reply, name_size);
    if (status != TRUE) return status;
    Screen* s = find_screen(reply);
    if (!s) {
        write_message("[No such screen]");
        return FALSE;
    }
    if (s == current_screen()) {
        // The message is a format, so the doubled sign shows as one "%".
        write_message("%%Can't delete current screen");
        return FALSE;
    }
    unlink_screen(s);
    // The removed screen may have covered others, so the remaining ones are drawn again after it
    // has left the list.
    redraw_all_screens(current_screen());
    return TRUE;
}

int cmd_rename_screen(int, int) {
    std::string reply;
    int status = prompt_string("Change screen name to: ", reply, name_size);
    if (status != TRUE) return status;
    // The current screen's own name counts as taken too, unlike in cmd_name_buffer.
    if (find_screen(reply)) {
        write_message("[Screen name already in use]");
        return FALSE;
    }
    current_screen()->name = reply;
    flag_mode_lines();
    return TRUE;
}

int cmd_list_screens(int, int) {
    Buffer* list = find_buffer("[Screens]", true, BF_INVISIBLE);
    if (!list) return FALSE;
    list->flags &= ~BF_CHANGED;
    int status = clear_buffer(list);
    if (status != TRUE) return status;
    list->file_name.clear();
    if (append_line(list, "Screen         Buffers") != TRUE) return FALSE;
    if (append_line(list, "------         -------") != TRUE) return FALSE;
    for (const Screen* s = screen_state.screen_list; s; s = s->next) {
        std::string line = screen_column(s->name);
        // Names are listed by window, so a buffer shown in two windows of a screen appears twice.
        for (const Window* w = s->first_window; w; w = w->next) {
            const std::string& name = w->buffer->name;
            // The 1 allows for the blank between names: at 70 bytes a name of 7 still fits in 78,
            // while one of 8 starts a new line. Names are not cut, so one too long for any line
            // stands alone on its own and runs over.
            if (line.size() + name.size() + 1 > listing_width) {
                if (append_line(list, line) != TRUE) return FALSE;
                line.assign(name_width, ' ');
            }
            // The first name after the 15 bytes of the name column needs no blank before it, on
            // continuation lines as well.
            if (line.size() > name_width) line += ' ';
            line += name;
        }
        // Writes what is left of the screen's last line; a screen without windows gets just its
        // name.
        if (append_line(list, line) != TRUE) return FALSE;
    }
    return show_buffer(list);
}
