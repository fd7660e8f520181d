// What the macro language needs from the floors above it: the interpreter, the
// abbreviations and the search. The top floor fills the record (top/wiring.cpp);
// a test may swap a pointer, and a function finding none answers the failure value
// it gives when the thing asked for does not exist.
#pragma once
#include <optional>
#include <string>
#include <string_view>

struct Buffer;

struct MacroServices {
    // Runs every line of a procedure buffer; its status.
    int (*execute_procedure)(Buffer* procedure) = nullptr;
    // The expansion of an abbreviation, or none.
    std::optional<std::string> (*abbreviation)(std::string_view name) = nullptr;
    // Text of group 0..9 of the last MAGIC-mode match; none when it did not match.
    std::optional<std::string> (*match_group)(int group) = nullptr;
};
// Wiring, not editor state: a reset of the editor leaves it as it is.
extern MacroServices macro_services;
