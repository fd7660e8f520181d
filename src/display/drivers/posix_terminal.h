// The POSIX terminal driver (termios raw mode, xterm-compatible sequences).
#pragma once

// Installs the driver into terminal_state.terminal. FALSE (with a message on
// standard error) when there is no usable terminal.
bool posix_terminal_install();
