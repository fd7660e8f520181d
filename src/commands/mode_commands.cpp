// Turning buffer and global modes on and off; colour names set window colours.
#include <string>
#include <string_view>

#include "services/editing/case_tables.h"
#include "commands/editing_commands.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

// The index is the colour number stored in windows and terminal state, so the order matters. GREY
// (7) and GRAY (8) are two different colours.
const char* const colour_names[16] = {"BLACK", "RED",    "GREEN",  "YELLOW",  "BLUE",     "MAGENTA",
                                      "CYAN",  "GREY",   "GRAY",   "LRED",    "LGREEN",   "LYELLOW",
                                      "LBLUE", "LMAGENTA", "LCYAN", "WHITE"};

namespace {

int find_colour(std::string_view name) {
    for (int i = 0; i < 16; ++i)
        if (name == colour_names[i]) return i;
    return -1;
}

// Gives the mode's bit, so the order of mode_names must match the MD_ bits: the name at index 3
// gives 8. No match gives 0.
int find_mode(std::string_view name) {
    for (int i = 0; i < MODE_COUNT; ++i)
        if (name == mode_names[i]) return 1 << i;
    return 0;
}

// Colour names are tried before mode names, and they set the colour whether the command adds or
// deletes.
int adjust_mode(bool add, bool global) {
    std::string prompt = global ? "Global mode to " : "Mode to ";
    prompt += add ? "add: " : "delete: ";
    std::string reply;
    int status = prompt_string(prompt, reply, 127);
    if (status != TRUE) return status;
    // An upper-case first letter picks the foreground of a colour.
    bool foreground = !reply.empty() && reply[0] >= 'A' && reply[0] <= 'Z';
    // Must follow the test of the first letter, which it destroys: "Red" and "red" both become
    // RED, but the first sets the foreground and the second the background.
    for (char& c : reply) upper_case_char(&c);

    if (int colour = find_colour(reply); colour >= 0) {
        if (global) (foreground ? terminal_state.global_foreground : terminal_state.global_background) = colour;
        else {
            Window* w = window_state.current_window;
            (foreground ? w->foreground : w->background) = colour;
        }
        window_state.current_window->flags |= WIN_COLOUR;
        erase_message();
        return TRUE;
    }

    int bit = find_mode(reply);
    if (bit == 0) {
        write_message("No such mode!");
        return FALSE;
    }
    int& modes = global ? text_state.gmode : text_state.current_buffer->modes;
    if (add) {
        modes |= bit;
        // MD_OVER and MD_REP exclude each other, so adding one takes the other away.
        if (bit == MD_OVER) modes &= ~MD_REP;
        if (bit == MD_REP) modes &= ~MD_OVER;
    } else {
        modes &= ~bit;
    }
    // A global change touches only gmode, not the current buffer's modes, so no mode line needs
    // redrawing for it.
    if (!global) flag_mode_lines();
    erase_message();
    return TRUE;
}

}  // namespace

int cmd_add_mode(int, int) { return adjust_mode(true, false); }
int cmd_delete_mode(int, int) { return adjust_mode(false, false); }
int cmd_add_global_mode(int, int) { return adjust_mode(true, true); }
int cmd_delete_global_mode(int, int) { return adjust_mode(false, true); }
