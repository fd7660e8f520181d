// The commands of the dispatcher itself: the abort key and the prefix keys. They
// only set the dispatcher's state, which the editor loop reads for the next key.
#include "services/core/command_core.h"
#include "ground/keys.h"
#include "ground/message.h"
#include "ground/status.h"

int cmd_abort_command(int, int) {
    sound_bell();
    core_state.macro_mode = MACRO_STOP;
    write_message("[Aborted]");
    return ABORT;
}

int cmd_meta_prefix(int f, int n) {
    core_state.pending_prefix |= KEY_META;
    core_state.pending_n = n;
    core_state.pending_f = f;
    return TRUE;
}

int cmd_ctlx_prefix(int f, int n) {
    core_state.pending_prefix |= KEY_CTLX;
    core_state.pending_n = n;
    core_state.pending_f = f;
    return TRUE;
}

int cmd_universal_argument(int, int) { return TRUE; }

int cmd_nop(int, int) { return TRUE; }
