// The bell and the two standing refusals: VIEW mode and restricted mode.
#include "services/core/command_core.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "text/buffer.h"

void sound_bell() {
    terminal().beep();
}

int refuse_in_view_mode() {
    sound_bell();
    write_message("[Key illegal in VIEW mode]");
    return FALSE;
}

int refuse_restricted() {
    sound_bell();
    write_message("[That command is RESTRICTED]");
    return FALSE;
}
