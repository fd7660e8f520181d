// Keyboard macros: recording the raw key values and playing them back n times.
#include "services/core/command_core.h"
#include "ground/message.h"

int cmd_begin_macro(int, int) {
    if (core_state.macro_mode != MACRO_STOP) {
        write_message("%%Macro already active");
        return FALSE;
    }
    write_message("[Start macro]");
    // With both positions at 0, a new recording replaces the previous macro.
    core_state.macro_cursor = 0;
    core_state.macro_end = 0;
    core_state.macro_mode = MACRO_RECORD;
    return TRUE;
}

int cmd_end_macro(int, int) {
    if (core_state.macro_mode == MACRO_STOP) {
        write_message("%%Macro not active");
        return FALSE;
    }
    // During playback the mode is left alone, so an end command among the replayed keys succeeds
    // without stopping it.
    if (core_state.macro_mode == MACRO_RECORD) {
        write_message("[End macro]");
        core_state.macro_mode = MACRO_STOP;
    }
    return TRUE;
}

int cmd_execute_macro(int, int n) {
    if (core_state.macro_mode != MACRO_STOP) {
        write_message("%%Macro already active");
        return FALSE;
    }
    if (n <= 0) return TRUE;
    // No key is replayed here: the command only sets the state that the key reading layer plays
    // from.
    core_state.macro_repeat = n;
    core_state.macro_mode = MACRO_PLAY;
    core_state.macro_cursor = 0;
    return TRUE;
}
