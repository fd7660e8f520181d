// The wiring of lower floors to the ones above them: what the display asks of the key
// input and of the command core.
#include "core/command_core.h"
#include "core/key_input.h"
#include "display/display_services.h"

const DisplayServices display_services = {
    read_key,
    unread_key,
    [] { return core_state.macro_mode == MACRO_PLAY; },
    [] { return (core_state.gflags & GF_NO_REPAINT) != 0; },
};
