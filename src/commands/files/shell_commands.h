// The commands that hand the terminal to other programs: a shell, one command line,
// one program, a command line whose output becomes the buffer "command", and a
// command line that filters the current buffer.
#pragma once
#include <array>
#include <string_view>

#include "commands/files/child_process.h"

// The name of the buffer that receives pipe-command's output.
constexpr std::string_view COMMAND_BUFFER_NAME = "command";

// Runs a command line through the command interpreter with the given standard
// descriptors and waits for it.
ChildResult run_command_line(std::string_view text, const std::array<int, 3>& standard);
// Runs the text's first blank-separated word as a program found like any file
// (find_on_path), without a shell, with the other words as its arguments; a
// program not found fails to start with ENOENT.
ChildResult run_program(std::string_view text, const std::array<int, 3>& standard);

int cmd_i_shell(int f, int n);
int cmd_shell_command(int f, int n);
int cmd_execute_program(int f, int n);
int cmd_pipe_command(int f, int n);
int cmd_filter_buffer(int f, int n);
