// The directives of macro text ("!if", "!while" and the rest): their table and what
// each does, while lines run and while a false branch is skipped.
#pragma once
#include <string_view>

struct MacroExecution;

enum class DirectiveId { if_, else_, endif, goto_, return_, endm, while_, endwhile, break_, force };

struct Directive {
    std::string_view name;  // without the "!"
    size_t compared;        // characters of the name a line must match
    DirectiveId id;
};

// What running a directive leaves: go on with execution.next, or end the execution.
struct DirectiveResult {
    bool ends = false;
    int status = 1;  // TRUE
};

// The first directive in table order whose compared characters begin `text` (the
// line after its "!"), or nullptr.
const Directive* find_directive(std::string_view text);
// The text after the directive word, from the first blank: its arguments.
std::string_view directive_arguments(std::string_view line);
// Runs a directive of the execution's current line (not !endm, which the
// interpreter handles). Errors are reported here.
DirectiveResult run_directive(MacroExecution& execution, const Directive& directive,
                              std::string_view arguments);
