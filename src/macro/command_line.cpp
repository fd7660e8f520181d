// Arguments of a running command line. The macro language's tokenizer fills the
// queue; commands take their arguments from it through the prompts.
#include "macro/command_line.h"

#include "core/status.h"

MacroState macro_state;

int next_argument(std::string& out, int max_length) {
    if (macro_state.arguments.empty()) return FALSE;
    out = macro_state.arguments.front();
    macro_state.arguments.pop_front();
    if (max_length >= 0 && static_cast<int>(out.size()) > max_length) out.resize(max_length);
    return TRUE;
}
