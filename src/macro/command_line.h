// The source of command arguments while a command line runs. The tokenizer and the
// expression evaluator complete this; until then arguments are queued texts.
#pragma once
#include <deque>
#include <string>

struct MacroState {
    bool cmdline_active = false;       // a command line supplies the arguments
    std::deque<std::string> arguments; // arguments still to be taken, evaluated
};
extern MacroState macro_state;

// Takes the next argument (at most max_length characters) into out; FALSE when none.
int next_argument(std::string& out, int max_length);
