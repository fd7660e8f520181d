// The POSIX terminal driver (termios raw mode, xterm-compatible sequences).
#pragma once
#include <string>

#include "display/drivers/terminal_modes.h"

// Installs the driver as terminal_driver. FALSE (with a message on
// standard error) when there is no usable terminal.
bool posix_terminal_install();
// Called once when a signal ends the editor (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGXCPU, a lost terminal, or a fatal signal), after the terminal is given back and before the
// process ends; it may run in a signal handler, so it must be async-signal-safe.
void posix_terminal_set_exit_hook(void (*hook)(int signal));

// Where and how the driver runs; posix_terminal_install fills it from the
// environment, tests give their own descriptors.
struct PosixTerminalSetup {
    int input_fd = -1;            // keys are read here
    int output_fd = -1;           // output is written here (termios is set on input_fd)
    std::string term;             // the TERM value ("linux" folds colours 8-15)
    bool no_color = false;        // NO_COLOR: no colours, reverse video still
    bool handle_signals = true;   // restore the terminal on signals and at exit
    TerminalModes modes;          // the optional modes the terminal has (all by default)
};
// Installs the driver on the given descriptors without checking the terminal kind.
void posix_terminal_install_on(const PosixTerminalSetup& setup);
