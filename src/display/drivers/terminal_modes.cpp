// Which optional modes a terminal gets: by its family, else by its terminfo entry.
#include "display/drivers/terminal_modes.h"

#include <array>

namespace {

// "xterm", "xterm-256color", "screen.xterm-256color", "rxvt-unicode" ...
bool in_family(std::string_view term, std::string_view family) {
    if (term.substr(0, family.size()) != family) return false;
    return term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.';
}

constexpr std::array<std::string_view, 4> XTERM_FAMILIES = {"rxvt", "screen", "tmux", "xterm"};

}  // namespace

TerminalModes terminal_modes(std::string_view term, const TerminfoEntry& entry) {
    for (std::string_view family : XTERM_FAMILIES)
        if (in_family(term, family)) return {};
    if (in_family(term, "linux")) {
        TerminalModes m;
        m.title = false;  // the console has no title and would show the sequences' text
        return m;
    }
    TerminalModes m;
    m.title = entry.title;
    m.alternate_screen = entry.alternate_screen;
    m.mouse = entry.mouse;
    m.bracketed_paste = entry.bracketed_paste;
    m.cursor_visibility = entry.cursor_visibility;
    return m;
}
