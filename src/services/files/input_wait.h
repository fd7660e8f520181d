// Waiting for more of a stream (a pipe, a FIFO, a character device) while the abort
// key can stop the reading.
#pragma once

// Called before each read of a stream: true when it is readable or has ended, false
// when the abort key was typed. The keyboard is looked at on every call, so a writer
// that never pauses is stopped as surely as one that goes quiet.
bool wait_for_stream_input(int fd);
