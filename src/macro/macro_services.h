// What the macro language needs from subsystems that are built after it. Each owner
// sets its pointer here when it is built; until then the functions that need it
// answer the failure value they give when the thing asked for does not exist.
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
