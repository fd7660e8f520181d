// The wiring of lower floors to the ones above them: what the text model, the display
// and the macro language ask of the key input, the command core, the interpreter, the
// abbreviations and the search. Every record is const and every pointer is filled
// here, at compile time, so nothing depends on which object files a static link
// happens to pull in and no test can leave a record changed (tests/top/wiring_test
// checks each pointer is set).
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "display/display_services.h"
#include "commands/extras/abbreviations.h"
#include "top/macro/interpreter.h"
#include "services/macro/macro_services.h"
#include "commands/search/search.h"
#include "text/text_services.h"

const DisplayServices display_services = {
    read_key,
    unread_key,
    [] { return core_state.macro_mode == MACRO_PLAY; },
    [] { return (core_state.gflags & GF_NO_REPAINT) != 0; },
};

const TextServices text_services = {
    [] {
        if (!keyboard_interrupted()) return false;
        cmd_abort_command(FALSE, 1);  // the bell and "[Aborted]"
        return true;
    },
};

const MacroServices macro_services = {
    execute_procedure_buffer,
    abbrev_lookup,
    [](int group) -> std::optional<std::string> {
        std::optional<std::string_view> text = search_match_group(group);
        if (!text) return std::nullopt;
        return std::string(*text);
    },
};
