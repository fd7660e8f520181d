// The wiring of lower floors to the ones above them: what the text model and the
// display ask of the key input and of the command core.
#include "core/command_core.h"
#include "core/key_input.h"
#include "display/display_services.h"
#include "text/text_services.h"

const DisplayServices display_services = {
    read_key,
    unread_key,
    [] { return core_state.macro_mode == MACRO_PLAY; },
    [] { return (core_state.gflags & GF_NO_REPAINT) != 0; },
};

TextServices text_services = {
    [] {
        if (!keyboard_interrupted()) return false;
        cmd_abort_command(FALSE, 1);  // the bell and "[Aborted]"
        return true;
    },
};
