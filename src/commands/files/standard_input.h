// Standard input as a buffer: "ozmin -", and a pipe when no file is named.
#pragma once
#include <string>

struct Buffer;

// True when standard input is a pipe (what "command | ozmin" gives).
bool standard_input_is_pipe();
// Reads standard input to its end into a new buffer "stdin" with the given modes and
// (enciphered) key: unchanged, no file name, marked truncated when the input was
// incomplete. Standard input that is a terminal or closed is not read: nullptr, with
// a message. The abort key typed at the terminal stops the reading, whether the
// input is quiet or never pauses. Afterwards standard input is the terminal.
Buffer* read_standard_input(int modes, const std::string& key);
