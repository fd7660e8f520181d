// Waiting on a stream input with the abort key watched.
#include "services/files/input_wait.h"

#include <poll.h>

#include <cerrno>

#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "display/drivers/terminal.h"

namespace {

constexpr int WAIT_STEP_MS = 20;  // how often the keyboard is looked at while nothing comes

// The abort key stops the wait. keyboard_interrupted keeps one other key typed
// ahead for the editor; later ones would hide the abort key behind it, so each is
// looked at here and dropped with a bell.
bool abort_typed() {
    if (keyboard_interrupted()) return true;
    CoreState& s = core_state;
    if (!s.pending_key_waiting || !terminal().type_ahead()) return false;
    int kept = s.pending_key;
    s.pending_key_waiting = false;
    bool abort = keyboard_interrupted();
    if (!abort) sound_bell();
    s.pending_key = kept;
    s.pending_key_waiting = true;
    return abort;
}

}  // namespace

bool wait_for_stream_input(int fd) {
    for (;;) {
        // First, whether or not the input is ready: a writer that never pauses would
        // otherwise keep the keyboard from ever being read.
        if (abort_typed()) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, WAIT_STEP_MS);
        // Readable, ended, or an error the read itself reports.
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    }
}
