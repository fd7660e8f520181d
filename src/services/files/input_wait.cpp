// Waiting on a stream input with the abort key watched.
#include "services/files/input_wait.h"

#include <poll.h>

#include <cerrno>

#include "services/core/key_input.h"

namespace {

constexpr int WAIT_STEP_MS = 20;  // how often the keyboard is looked at while nothing comes

}  // namespace

bool wait_for_stream_input(int fd) {
    for (;;) {
        // First, whether or not the input is ready: a writer that never pauses would
        // otherwise keep the keyboard from ever being read.
        if (keyboard_interrupted()) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, WAIT_STEP_MS);
        // Readable, ended, or an error the read itself reports.
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    }
}
