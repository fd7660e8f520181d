// The top of the editor: start-up, the editor loop and shut-down.
#pragma once
#include <string>

// Resets every subsystem's state record to a fresh editor (no buffers, no windows).
void editor_reset_state();
// init_editor of start-up: kill ring, hooks, "main" and the list buffers, screen "MAIN".
void init_editor(const char* first_buffer_name);
// The whole program: start-up, loop, shut-down. Returns the exit status. The
// terminal driver must be installed first. utf8_locale: the locale's character set
// is UTF-8, so UTF-8 mode is on unless "--bytes" is given.
int ozmin_main(int argc, char** argv, bool utf8_locale = false);
// Start-up steps up to the command line (FALSE when initialisation failed).
// "--bytes" sets byte mode and "--utf8" UTF-8 mode, whatever the locale says.
bool editor_start(int argc, char** argv);
// The editor loop with the exit hook; returns the exit status.
int editor_run();
// Closes the display.
void editor_finish();
void process_command_line(int argc, char** argv);
int editor_loop();
int run_startup_file(std::string name);
