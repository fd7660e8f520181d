// The directives. Loops jump through the pairs the pre-scan made; labels are looked
// for when a !goto runs.
#include "top/macro/interpreter_directives.h"

#include <array>
#include <string>

#include "services/macro/command_line.h"
#include "top/macro/interpreter.h"
#include "services/macro/macro_state.h"
#include "services/macro/tokenizer.h"
#include "services/macro/value.h"

namespace {

// Table order decides: the first match wins, so "!ifx" is !if.
constexpr std::array<Directive, 10> directives{{
    {"if", 2, DirectiveId::if_},
    {"else", 4, DirectiveId::else_},
    {"endif", 5, DirectiveId::endif},
    {"goto", 4, DirectiveId::goto_},
    {"return", 6, DirectiveId::return_},
    {"endm", 4, DirectiveId::endm},
    {"while", 5, DirectiveId::while_},
    {"endwhile", 7, DirectiveId::endwhile},
    {"break", 5, DirectiveId::break_},
    {"force", 5, DirectiveId::force},
}};

DirectiveResult go_on() { return {}; }
DirectiveResult end_with(int status) { return {true, status}; }

DirectiveResult fail(MacroExecution& ex, std::string_view message) {
    report_macro_error(message, ex.buffer, static_cast<int>(ex.current + 1));
    return end_with(FALSE);
}

// The argument of !if, !while and !return; none when it cannot be had (an aborted
// "@" question), which ends the execution with TRUE.
bool take_argument(std::string_view arguments, std::string& value) {
    RunningLine running(arguments);
    return next_argument(value, static_cast<int>(VALUE_MAX)) == TRUE;
}

// The line after the label: the first line whose text (after blanks) is "*" and then
// the label's characters; what follows them does not matter.
DirectiveResult go_to_label(MacroExecution& ex, std::string_view arguments) {
    std::string label;
    {
        RunningLine running(arguments);
        next_raw_token(label, TOKEN_SIZE);
    }
    for (size_t i = 0; i < ex.lines.size(); ++i) {
        std::string_view t = skip_leading_blanks(ex.lines[i]);
        if (t.starts_with('*') && t.substr(1).starts_with(label)) {
            ex.next = i + 1;
            return go_on();
        }
    }
    return fail(ex, "%%No such label");
}

// The loop partner of the current line, or -1 when the pre-scan paired none.
int32_t partner_of(const MacroExecution& ex) { return ex.partner[ex.current]; }

}  // namespace

const Directive* find_directive(std::string_view text) {
    for (const Directive& d : directives)
        if (text.size() >= d.compared && text.substr(0, d.compared) == d.name.substr(0, d.compared))
            return &d;
    return nullptr;
}

std::string_view directive_arguments(std::string_view line) {
    size_t blank = line.find_first_of(" \t");
    return blank == std::string_view::npos ? std::string_view{} : line.substr(blank);
}

DirectiveResult run_directive(MacroExecution& ex, const Directive& directive, std::string_view arguments) {
    int& skip = macro_state.skip_level;
    std::string value;
    switch (directive.id) {
    case DirectiveId::if_:
        if (skip > 0) {
            ++skip;
        } else {
            if (!take_argument(arguments, value)) return end_with(TRUE);
            if (!to_truth(value)) skip = 1;
        }
        return go_on();
    case DirectiveId::else_:
        if (skip == 0) skip = 1;
        else if (skip == 1) skip = 0;
        return go_on();
    case DirectiveId::endif:
        if (skip > 0) --skip;
        return go_on();
    case DirectiveId::goto_:
        return skip > 0 ? go_on() : go_to_label(ex, arguments);
    case DirectiveId::return_:
        if (skip > 0) return go_on();
        if (take_argument(arguments, value)) macro_state.rval = value;
        return end_with(TRUE);
    case DirectiveId::endm:
        return go_on();
    case DirectiveId::while_: {
        int32_t end = partner_of(ex);
        if (end < 0) return fail(ex, "%%Internal While loop error");
        if (skip == 0) {
            if (!take_argument(arguments, value)) return end_with(TRUE);
            if (to_truth(value)) return go_on();
        }
        ex.next = static_cast<size_t>(end) + 1;
        return go_on();
    }
    case DirectiveId::endwhile: {
        if (skip > 0) {
            --skip;
            return go_on();
        }
        int32_t start = partner_of(ex);
        if (start < 0) return fail(ex, "%%Internal While loop error");
        ex.next = static_cast<size_t>(start);  // the !while tests its condition again
        return go_on();
    }
    case DirectiveId::break_: {
        if (skip > 0) return go_on();
        int32_t end = partner_of(ex);
        if (end < 0) return fail(ex, "%%Internal While loop error");
        ex.next = static_cast<size_t>(end) + 1;
        return go_on();
    }
    case DirectiveId::force:
        if (skip == 0) (void)run_macro_line(arguments);  // its status counts as TRUE
        return go_on();
    }
    return go_on();
}
