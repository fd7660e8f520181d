// What the macro language needs from the floors above it: the interpreter, the
// abbreviations and the search. The top floor fills the record once
// (top/wiring.cpp), and a test of the linked editor checks every pointer is set.
#pragma once
#include <optional>
#include <string>
#include <string_view>

struct Buffer;

struct MacroServices {
    // Runs every line of a procedure buffer; its status.
    int (*execute_procedure)(Buffer* procedure);
    // The expansion of an abbreviation, or none.
    std::optional<std::string> (*abbreviation)(std::string_view name);
    // Text of group 0..9 of the last MAGIC-mode match; none when it did not match.
    std::optional<std::string> (*match_group)(int group);
};
// Wiring, not editor state: a reset of the editor leaves it as it is.
extern const MacroServices macro_services;
