// Runs a command as a command line would: its prompts are answered from the
// arguments queued for it, and the queue is empty again afterwards.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "services/core/bindings.h"
#include "ground/status.h"
#include "services/macro/macro_state.h"

inline int run_with_arguments(CommandFunction command, std::vector<std::string> arguments) {
    macro_state.cmdline_active = true;
    macro_state.arguments.assign(arguments.begin(), arguments.end());
    int status = command(FALSE, 1);
    macro_state.cmdline_active = false;
    macro_state.arguments.clear();
    return status;
}

// The same through the command's row, as a key or a command line runs it; -1 when
// there is no such command.
inline int run_with_arguments(std::string_view command, std::vector<std::string> arguments = {}) {
    const CommandEntry* row = find_command(command);
    if (!row) return -1;
    macro_state.cmdline_active = true;
    macro_state.arguments.assign(arguments.begin(), arguments.end());
    int status = run_command(*row, FALSE, 1);
    macro_state.cmdline_active = false;
    macro_state.arguments.clear();
    return status;
}
