// The editor-variable table.
//
// The state records are reached through accessors rather than addresses, so the
// table stays a constant while the records live wherever their owners keep them.
#include "services/macro/editor_variables.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <ctime>

#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "commands/region.h"
#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/mouse.h"
#include "display/screen.h"
#include "display/window.h"
#include "commands/extras/abbreviations.h"
#include "services/files/file_io.h"
#include "services/macro/expression.h"
#include "services/macro/functions.h"
#include "services/macro/macro_state.h"
#include "services/macro/value.h"
#include "services/prompts/prompt.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

enum class VariableType { truth, number, text, key, hook };

// Rules a plain write follows; acting writers apply their own.
enum VariableRule : unsigned {
    VAR_READ_ONLY = 0x001,     // writing is accepted and changes nothing
    VAR_CLAMP = 0x002,         // numbers are limited to low .. high
    VAR_RANGE_OR = 0x004,      // numbers outside low .. high become `other`
    VAR_RANGE_ONLY = 0x008,    // numbers outside low .. high are ignored
    VAR_MAGNITUDE = 0x010,     // the absolute value is stored
    VAR_REDRAW = 0x020,        // every window is redrawn after a write
    VAR_REDRAW_CHANGE = 0x040, // every window is redrawn when the value changed
    VAR_MODE_LINES = 0x080,    // every mode line is redrawn after a write
    VAR_MODE_LINE = 0x100,     // the current window's mode line is redrawn
    VAR_WINDOW_TEXT = 0x200,   // the current window's text is redrawn
};

// Where a plain variable's value lives (one accessor set, by type), or its constant.
struct VariableField {
    bool& (*truth)() = nullptr;
    int& (*number)() = nullptr;        // numbers and key codes
    std::string& (*text)() = nullptr;
    KeyBinding& (*hook)() = nullptr;
    std::string_view constant = {};    // a read-only text that never changes
};

struct EditorVariable {
    std::string_view name;                   // without the "$"
    VariableType type;
    VariableField field = {};                // none for computed variables
    unsigned rules = 0;                      // VariableRule bits
    int low = 0, high = 0;                   // bounds of the number rules
    int other = 0;                           // VAR_RANGE_OR: what an outsider becomes
    size_t limit = VALUE_MAX;                // longest text stored
    std::string (*get)() = nullptr;          // reading computes or acts
    int (*set)(std::string_view) = nullptr;  // writing acts; its status is the answer
};

#define TRUTH(place) VariableField{.truth = []() -> bool& { return place; }}
#define NUMBER(place) VariableField{.number = []() -> int& { return place; }}
#define TEXT(place) VariableField{.text = []() -> std::string& { return place; }}
#define HOOK(place) VariableField{.hook = []() -> KeyBinding& { return place; }}
#define CONSTANT(value) VariableField{.constant = value}

using T = VariableType;

// The display adds the first column to cursor columns and scroll steps in int; half
// the range leaves room for both.
constexpr int FCOL_MAX = INT_MAX / 2;

Window& window() { return *window_state.current_window; }
Buffer& buffer() { return *text_state.current_buffer; }

std::string number(long long n) { return number_text(static_cast<int32_t>(n)); }
std::string truth(bool flag) { return std::string(truth_text(flag)); }

// A command by its row, as a key bound to it would run it.
int run_named(std::string_view name, int f, int n) {
    const CommandEntry* row = find_command(name);
    return row ? run_command(*row, f, n) : FALSE;
}

// ---- the current buffer and window
std::string read_cbflags() { return number(buffer().flags); }
int write_cbflags(std::string_view text) {
    int bits = to_number(text) & (BF_INVISIBLE | BF_CHANGED);
    Buffer& b = buffer();
    b.flags = (b.flags & ~(BF_INVISIBLE | BF_CHANGED)) | (bits & BF_INVISIBLE);
    if (bits & BF_CHANGED) line_changed(WIN_MODELINE);
    window().flags |= WIN_MODELINE;
    return TRUE;
}

std::string read_cfname() { return buffer().file_name; }
// The file name is where save-file writes: in restricted mode it is write-file's to
// refuse, so it is not changed.
int write_cfname(std::string_view text) {
    if (core_state.restricted) return refuse_restricted();
    buffer().file_name = std::string(text.substr(0, FILE_NAME_MAX));
    window().flags |= WIN_MODELINE;
    return TRUE;
}

std::string read_cbufname() { return buffer().name; }
// A name another buffer has, or none, would make buffers unfindable: refused.
int write_cbufname(std::string_view text) {
    std::string_view name = text.substr(0, BUFFER_NAME_MAX);
    if (name.empty()) {
        write_message("%%A buffer needs a name");
        return FALSE;
    }
    Buffer* other = find_buffer(name, false, 0);
    if (other && other != text_state.current_buffer) {
        write_message("%%A buffer named '%s' exists", name);
        return FALSE;
    }
    buffer().name = std::string(name);
    window().flags |= WIN_MODELINE;
    return TRUE;
}

// In UTF-8 mode the character at the dot is its code point (a byte that starts no
// valid sequence is a character of its own and reads as its value); in byte mode
// it is one byte.
std::string read_curchar() {
    const Window& w = window();
    if (w.dot_offset >= w.dot_line->used) return number(LINE_BREAK);
    if (!text_state.utf8) return number(w.dot_line->at(w.dot_offset));
    int length = 0;
    return number(utf8_decode_at(w.dot_line->view(), static_cast<size_t>(w.dot_offset), length));
}
// The whole character at the dot makes way for the new one. The primitives refuse a
// VIEW-mode buffer with their own message.
int write_curchar(std::string_view text) {
    int32_t code = to_number(text);
    bool utf8 = text_state.utf8;
    if (utf8 && (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
        write_message("%%No character has the code %d", code);
        return FALSE;
    }
    if (!utf8) code &= 0xFF;
    if (in_view_mode()) {
        refuse_in_view_mode();
        return TRUE;
    }
    // At the end of a line its line break goes; at the end of the buffer nothing is
    // there to delete, and the character is added.
    const Window& w = window();
    long length = 1;
    if (w.dot_offset < w.dot_line->used)
        length = char_length_at(w.dot_line->view(), static_cast<size_t>(w.dot_offset), utf8);
    (void)delete_chars(length, false);
    int status;
    if (code == LINE_BREAK) {
        status = insert_newline();
    } else if (code < 0x80 || !utf8) {
        status = insert_chars(1, code);
    } else {
        std::string encoded;
        utf8_append(encoded, static_cast<char32_t>(code));
        status = insert_string(encoded);
    }
    if (status == TRUE) movement_backward_char();
    return TRUE;
}

std::string read_curcol() { return number(current_column()); }
int write_curcol(std::string_view text) { return move_to_column(to_number(text)) ? TRUE : FALSE; }

std::string read_curline() { return number(line_number(&buffer(), window().dot_line)); }
int write_curline(std::string_view text) { return run_named("goto-line", TRUE, to_number(text)); }

std::string read_curwind() { return number(current_window_number()); }
int write_curwind(std::string_view text) {
    run_named("next-window", TRUE, to_number(text));
    return TRUE;
}

std::string read_cwline() { return number(current_window_line()); }
int write_cwline(std::string_view text) {
    long long change = static_cast<long long>(to_number(text)) - current_window_line();
    return run_named("next-line", TRUE, static_cast<int>(std::clamp<long long>(change, INT_MIN + 1, INT_MAX)));
}

// At most a value's bytes of the line, never cut inside a character; a longer line
// is noted as cut, so set refuses to write such a value back as the line.
std::string read_line() {
    const Window& w = window();
    std::string text(w.dot_line->view().substr(0, VALUE_FIT_READ));
    fit_value(text);
    return text;
}
int write_line(std::string_view text) {
    (void)replace_current_line(text);  // its refusals carry their own messages
    return TRUE;
}

std::string read_lwidth() { return number(window().dot_line->used); }

std::string read_wline() { return number(window().text_rows); }
int write_wline(std::string_view text) { return run_named("resize-window", TRUE, to_number(text)); }

std::string read_numwind() { return number(window_count()); }

// The setters of the search and replacement patterns rebuild what the search keeps
// compiled from them.
int write_search(std::string_view text) {
    set_search_pattern(text);
    return TRUE;
}

int write_replace(std::string_view text) {
    set_replace_pattern(text);
    return TRUE;
}

// ---- text of other subsystems
std::string read_kill() {
    const KillBuffer& kill = text_state.kill_ring.buffers[text_state.kill_ring.kill_index];
    std::string text;
    for (const KillChunk* c = kill.head; c && text.size() <= VALUE_MAX; c = c->next) {
        int from = c == kill.head ? kill.front_free : 0;
        int to = c == kill.tail ? kill.tail_used : KILL_CHUNK;
        if (to > from) text.append(c->text + from, static_cast<size_t>(to - from));
    }
    fit_value(text);
    return text;
}

// Www Mmm dd hh:mm:ss yyyy.
std::string read_time() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32];
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local) ||
        std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local) == 0)
        return {};
    return text;
}

std::string read_pending() { return truth(terminal().type_ahead()); }

// ---- the terminal and screens
std::string read_curwidth() { return number(terminal().columns); }
int write_curwidth(std::string_view text) { return run_named("change-screen-width", TRUE, to_number(text)); }
std::string read_pagelen() { return number(terminal().rows + 1); }
int write_pagelen(std::string_view text) { return run_named("change-screen-size", TRUE, to_number(text)); }
std::string read_orgcol() { return number(terminal().column_origin); }
int write_orgcol(std::string_view text) { return run_named("change-screen-column", TRUE, to_number(text)); }
std::string read_orgrow() { return number(terminal().row_origin); }
int write_orgrow(std::string_view text) { return run_named("change-screen-row", TRUE, to_number(text)); }

std::string read_deskcolor() { return colour_names[std::clamp(screen_state.deskcolor, 0, 15)]; }
int write_deskcolor(std::string_view text) {
    std::string name(text);
    upper_text(name);
    for (int i = 0; i < 16; ++i) {
        if (name != colour_names[i]) continue;
        screen_state.deskcolor = i;
        display_state.screen_garbled = true;
        flag_all_windows();
        redraw_all_screens(current_screen());
        break;
    }
    return TRUE;
}

// The terminal's own reporting follows at once, so the terminal's selection works
// while it is off.
std::string read_msflag() { return truth(terminal_state.msflag); }
int write_msflag(std::string_view text) {
    terminal_state.msflag = to_truth(text);
    terminal().flush();
    return TRUE;
}

std::string read_scrname() { return current_screen() ? current_screen()->name : std::string(); }
int write_scrname(std::string_view text) {
    if (Screen* s = find_screen(text)) switch_screen(s, true);
    return TRUE;
}

int write_palette(std::string_view text) {
    terminal_state.palette = std::string(text.substr(0, 48));
    terminal().set_palette(terminal_state.palette);
    return TRUE;
}

int write_sres(std::string_view text) {
    std::string_view name = value_cut(text);
    int status = terminal().set_resolution(name);
    if (status == TRUE) terminal_state.sres = std::string(name);
    return status;
}

// ---- the display
int write_hjump(std::string_view text) {
    display_state.hjump = std::clamp(to_number(text), 1, std::max(terminal().columns - 1, 1));
    return TRUE;
}

int write_hscroll(std::string_view text) {
    display_state.hscroll = to_truth(text);
    display_state.extended_base = 0;
    return TRUE;
}

// ---- settings that act
int write_undoflag(std::string_view text) {
    bool on = to_truth(text);
    if (on != text_state.undoflag) discard_all_undo();
    text_state.undoflag = on;
    return TRUE;
}

// A text gives exactly its characters, listed in code order; the empty text gives
// back the default set.
int write_wchars(std::string_view text) {
    std::array<bool, 256> set{};
    for (char c : text) set[static_cast<unsigned char>(c)] = true;
    std::string& chars = word_state.wchars;
    chars.clear();
    for (int c = 1; c < 256; ++c)
        if (set[c]) chars.push_back(static_cast<char>(c));
    return TRUE;
}

std::string read_target() {
    macro_state.target_flags = core_state.last_flag;
    return number(movement_state.target);
}
int write_target(std::string_view text) {
    movement_state.target = to_number(text);
    core_state.this_flag = macro_state.target_flags;
    return TRUE;
}

// Only TRUE reads as TRUE: a command that aborted did not succeed.
std::string read_status() { return truth(macro_state.status == TRUE); }
int write_status(std::string_view text) {
    macro_state.status = to_truth(text) ? TRUE : FALSE;
    return TRUE;
}

constexpr EditorVariable editor_variables[] = {
    {.name = "abbell", .type = T::truth, .field = TRUTH(abbrev_state.abbell)},
    {.name = "abcap", .type = T::truth, .field = TRUTH(abbrev_state.abcap)},
    {.name = "abquick", .type = T::truth, .field = TRUTH(abbrev_state.abquick)},
    {.name = "acount", .type = T::number, .field = NUMBER(core_state.acount)},
    {.name = "asave", .type = T::number, .field = NUMBER(core_state.asave)},
    {.name = "bufhook", .type = T::hook, .field = HOOK(hook_state.bufhook)},
    {.name = "cbflags", .type = T::number, .get = read_cbflags, .set = write_cbflags},
    {.name = "cbufname", .type = T::text, .get = read_cbufname, .set = write_cbufname},
    {.name = "cfname", .type = T::text, .get = read_cfname, .set = write_cfname},
    {.name = "cmdhook", .type = T::hook, .field = HOOK(hook_state.cmdhook)},
    {.name = "cmode", .type = T::number, .field = NUMBER(text_state.current_buffer->modes),
     .rules = VAR_MODE_LINE},
    {.name = "curchar", .type = T::number, .get = read_curchar, .set = write_curchar},
    {.name = "curcol", .type = T::number, .get = read_curcol, .set = write_curcol},
    {.name = "curline", .type = T::number, .get = read_curline, .set = write_curline},
    {.name = "curwidth", .type = T::number, .get = read_curwidth, .set = write_curwidth},
    {.name = "curwind", .type = T::number, .get = read_curwind, .set = write_curwind},
    {.name = "cwline", .type = T::number, .get = read_cwline, .set = write_cwline},
    {.name = "debug", .type = T::truth, .field = TRUTH(macro_state.debug)},
    {.name = "deskcolor", .type = T::text, .get = read_deskcolor, .set = write_deskcolor},
    {.name = "diagflag", .type = T::truth, .field = TRUTH(terminal_state.diagflag)},
    {.name = "discmd", .type = T::truth, .field = TRUTH(message_state.discmd)},
    {.name = "disinp", .type = T::truth, .field = TRUTH(message_state.disinp)},
    {.name = "disphigh", .type = T::truth, .field = TRUTH(display_state.disphigh),
     .rules = VAR_REDRAW_CHANGE},
    {.name = "dispundo", .type = T::truth, .field = TRUTH(display_state.dispundo)},
    {.name = "exbhook", .type = T::hook, .field = HOOK(hook_state.exbhook)},
    {.name = "exithook", .type = T::hook, .field = HOOK(hook_state.exithook)},
    {.name = "fcol", .type = T::number, .field = NUMBER(window_state.current_window->first_column),
     .rules = VAR_CLAMP | VAR_MODE_LINE | VAR_WINDOW_TEXT, .low = 0, .high = FCOL_MAX},
    {.name = "fillcol", .type = T::number, .field = NUMBER(word_state.fillcol)},
    {.name = "flicker", .type = T::truth, .field = TRUTH(display_state.flicker)},
    {.name = "fmtlead", .type = T::text, .field = TEXT(movement_state.fmtlead), .limit = 128},
    {.name = "gflags", .type = T::number, .field = NUMBER(core_state.gflags)},
    {.name = "gmode", .type = T::number, .field = NUMBER(text_state.gmode)},
    {.name = "hardtab", .type = T::number, .field = NUMBER(text_state.hardtab),
     .rules = VAR_RANGE_ONLY | VAR_REDRAW, .low = 0, .high = INT_MAX},
    {.name = "hilight", .type = T::number, .field = NUMBER(display_state.hilight),
     .rules = VAR_RANGE_OR, .low = 0, .high = 16, .other = 255},
    {.name = "hjump", .type = T::number, .field = NUMBER(display_state.hjump), .set = write_hjump},
    {.name = "hscrlbar", .type = T::truth, .field = TRUTH(display_state.hscrlbar)},
    {.name = "hscroll", .type = T::truth, .field = TRUTH(display_state.hscroll), .set = write_hscroll},
    {.name = "isterm", .type = T::key, .field = NUMBER(prompt_state.isterm)},
    {.name = "kill", .type = T::text, .rules = VAR_READ_ONLY, .get = read_kill},
    {.name = "language", .type = T::text, .field = CONSTANT("english"), .rules = VAR_READ_ONLY},
    {.name = "lastkey", .type = T::number, .field = NUMBER(core_state.lastkey)},
    {.name = "lastmesg", .type = T::text, .field = TEXT(message_state.lastmesg), .limit = LASTMESG_MAX},
    {.name = "line", .type = T::text, .get = read_line, .set = write_line},
    {.name = "lterm", .type = T::text, .field = TEXT(file_state.lterm), .limit = 128},
    {.name = "lwidth", .type = T::number, .rules = VAR_READ_ONLY, .get = read_lwidth},
    {.name = "match", .type = T::text, .field = TEXT(search_state.match), .rules = VAR_READ_ONLY},
    {.name = "mmove", .type = T::number, .field = NUMBER(terminal_state.mmove), .rules = VAR_CLAMP,
     .low = 0, .high = 2},
    {.name = "modeflag", .type = T::truth, .field = TRUTH(display_state.modeflag), .rules = VAR_REDRAW},
    {.name = "msflag", .type = T::truth, .get = read_msflag, .set = write_msflag},
    {.name = "newscreen", .type = T::truth, .field = TRUTH(file_state.newscreen)},
    {.name = "numwind", .type = T::number, .rules = VAR_READ_ONLY, .get = read_numwind},
    {.name = "orgcol", .type = T::number, .get = read_orgcol, .set = write_orgcol},
    {.name = "orgrow", .type = T::number, .get = read_orgrow, .set = write_orgrow},
    {.name = "os", .type = T::text, .field = TEXT(terminal_state.os), .rules = VAR_READ_ONLY},
    {.name = "overlap", .type = T::number, .field = NUMBER(movement_state.overlap)},
    {.name = "pagelen", .type = T::number, .get = read_pagelen, .set = write_pagelen},
    {.name = "palette", .type = T::text, .field = TEXT(terminal_state.palette), .set = write_palette},
    {.name = "paralead", .type = T::text, .field = TEXT(movement_state.paralead), .limit = 128},
    {.name = "pending", .type = T::truth, .rules = VAR_READ_ONLY, .get = read_pending},
    {.name = "popflag", .type = T::truth, .field = TRUTH(message_state.popflag)},
    {.name = "popwait", .type = T::truth, .field = TRUTH(message_state.popwait)},
    {.name = "posflag", .type = T::truth, .field = TRUTH(display_state.posflag), .rules = VAR_MODE_LINES},
    {.name = "progname", .type = T::text, .field = CONSTANT("OzminWrite"), .rules = VAR_READ_ONLY},
    {.name = "ram", .type = T::number, .field = CONSTANT("0"), .rules = VAR_READ_ONLY},
    {.name = "readhook", .type = T::hook, .field = HOOK(hook_state.readhook)},
    {.name = "region", .type = T::text, .rules = VAR_READ_ONLY, .get = region_value},
    {.name = "replace", .type = T::text, .field = TEXT(search_state.replace), .set = write_replace},
    {.name = "rval", .type = T::text, .field = TEXT(macro_state.rval)},
    {.name = "scrname", .type = T::text, .get = read_scrname, .set = write_scrname},
    {.name = "search", .type = T::text, .field = TEXT(search_state.search), .set = write_search},
    {.name = "searchpnt", .type = T::number, .field = NUMBER(search_state.searchpnt),
     .rules = VAR_RANGE_OR, .low = 0, .high = 2, .other = 0},
    {.name = "seed", .type = T::number, .field = NUMBER(macro_state.seed), .rules = VAR_MAGNITUDE},
    {.name = "softtab", .type = T::number, .field = NUMBER(tab_state.softtab), .rules = VAR_REDRAW},
    {.name = "sres", .type = T::text, .field = TEXT(terminal_state.sres), .set = write_sres},
    {.name = "ssave", .type = T::truth, .field = TRUTH(file_state.ssave)},
    {.name = "sscroll", .type = T::truth, .field = TRUTH(display_state.sscroll)},
    {.name = "status", .type = T::truth, .get = read_status, .set = write_status},
    {.name = "sterm", .type = T::key, .field = NUMBER(prompt_state.sterm)},
    {.name = "target", .type = T::number, .get = read_target, .set = write_target},
    {.name = "time", .type = T::text, .rules = VAR_READ_ONLY, .get = read_time},
    {.name = "timeflag", .type = T::truth, .field = TRUTH(display_state.timeflag), .rules = VAR_MODE_LINES},
    {.name = "tpause", .type = T::number, .field = NUMBER(terminal().tpause)},
    {.name = "undoflag", .type = T::truth, .field = TRUTH(text_state.undoflag), .set = write_undoflag},
    {.name = "version", .type = T::text, .field = CONSTANT("4.00"), .rules = VAR_READ_ONLY},
    {.name = "vscrlbar", .type = T::truth, .field = TRUTH(display_state.vscrlbar)},
    {.name = "wchars", .type = T::text, .field = TEXT(word_state.wchars), .set = write_wchars},
    {.name = "wline", .type = T::number, .get = read_wline, .set = write_wline},
    {.name = "wraphook", .type = T::hook, .field = HOOK(hook_state.wraphook)},
    {.name = "writehook", .type = T::hook, .field = HOOK(hook_state.writehook)},
    {.name = "xpos", .type = T::number, .field = NUMBER(mouse_state.xpos)},
    {.name = "yankflag", .type = T::truth, .field = TRUTH(text_state.yankflag)},
    {.name = "ypos", .type = T::number, .field = NUMBER(mouse_state.ypos)},
};

#undef TRUTH
#undef NUMBER
#undef TEXT
#undef HOOK
#undef CONSTANT

constexpr int VARIABLE_COUNT = static_cast<int>(std::size(editor_variables));
static_assert(VARIABLE_COUNT == 92, "the editor has 92 variables");

constexpr bool sorted_by_name() {
    for (int i = 1; i < VARIABLE_COUNT; ++i)
        if (!(editor_variables[i - 1].name < editor_variables[i].name)) return false;
    return true;
}
static_assert(sorted_by_name(), "editor variables are looked up by bisection");

// Every row can be read, and written unless it is read-only; read-only rows have no writer.
constexpr bool rows_are_complete() {
    for (const EditorVariable& v : editor_variables) {
        const VariableField& f = v.field;
        bool field = false;
        switch (v.type) {
            case T::truth: field = f.truth != nullptr; break;
            case T::number:
            case T::key: field = f.number != nullptr || !f.constant.empty(); break;
            case T::text: field = f.text != nullptr || !f.constant.empty(); break;
            case T::hook: field = f.hook != nullptr; break;
        }
        if (!v.get && !field) return false;
        if ((v.rules & VAR_READ_ONLY) && v.set) return false;
        if (!(v.rules & VAR_READ_ONLY) && !v.set && (!field || !f.constant.empty())) return false;
    }
    return true;
}
// The sanitizers make the fields' function addresses non-constant, so that build
// leaves the check to the unit test that calls editor_variable_rows_complete.
#ifndef __SANITIZE_ADDRESS__
static_assert(rows_are_complete(), "a row is read from its field or reader and written to its field or writer");
#endif

// A number written by the rules of its row; false when the write is ignored.
bool ruled_number(const EditorVariable& v, int32_t n, int& out) {
    if (v.rules & VAR_MAGNITUDE) n = n < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(n)) : n;
    bool inside = n >= v.low && n <= v.high;
    if (v.rules & VAR_CLAMP) n = std::clamp(n, v.low, v.high);
    if ((v.rules & VAR_RANGE_OR) && !inside) n = v.other;
    if ((v.rules & VAR_RANGE_ONLY) && !inside) return false;
    out = n;
    return true;
}

void after_write(const EditorVariable& v, bool changed) {
    if ((v.rules & VAR_REDRAW) || ((v.rules & VAR_REDRAW_CHANGE) && changed)) flag_all_windows();
    if (v.rules & VAR_MODE_LINES) flag_mode_lines();
    if (v.rules & VAR_MODE_LINE) window().flags |= WIN_MODELINE;
    if (v.rules & VAR_WINDOW_TEXT) window().flags |= WIN_REDRAW;
}

// Writes of the plain rows: by the type, then the rules.
int write_field(const EditorVariable& v, std::string_view text) {
    const VariableField& f = v.field;
    bool changed = true;
    switch (v.type) {
        case T::truth: {
            bool& place = f.truth();
            bool value = to_truth(text);
            changed = place != value;
            place = value;
            break;
        }
        case T::number: {
            int value = 0;
            if (!ruled_number(v, to_number(text), value)) return TRUE;
            int& place = f.number();
            changed = place != value;
            place = value;
            break;
        }
        case T::key:
            // An empty text names no key: the terminator stays.
            if (text.empty()) return TRUE;
            f.number() = parse_key_name(text);
            break;
        case T::text:
            f.text() = std::string(text.substr(0, v.limit));
            break;
        case T::hook:
            // An unknown name keeps the hook with a message; the write still succeeds.
            set_hook(f.hook(), text);
            break;
    }
    after_write(v, changed);
    return TRUE;
}

std::string read_field(const EditorVariable& v) {
    const VariableField& f = v.field;
    if (!f.constant.empty()) return std::string(f.constant);
    switch (v.type) {
        case T::truth: return truth(f.truth());
        case T::number: return number(f.number());
        case T::key: return key_name(f.number());
        case T::text: return f.text();
        case T::hook: return binding_name(&f.hook());
    }
    return {};
}

}  // namespace

int editor_variable_count() { return VARIABLE_COUNT; }

std::string_view editor_variable_name(int index) {
    return index >= 0 && index < VARIABLE_COUNT ? editor_variables[index].name : std::string_view{};
}

int find_editor_variable(std::string_view name) {
    const EditorVariable* end = editor_variables + VARIABLE_COUNT;
    const EditorVariable* it = std::lower_bound(editor_variables, end, name,
                                                [](const EditorVariable& v, std::string_view n) { return v.name < n; });
    if (it == end || it->name != name) return -1;
    return static_cast<int>(it - editor_variables);
}

std::string editor_variable_value(int index) {
    if (index < 0 || index >= VARIABLE_COUNT) return std::string(ERROR_TEXT);
    const EditorVariable& v = editor_variables[index];
    return v.get ? v.get() : read_field(v);
}

std::string env_variable_value(std::string_view name) { return editor_variable_value(find_editor_variable(name)); }

int assign_editor_variable(int index, std::string_view text) {
    if (index < 0 || index >= VARIABLE_COUNT) return TRUE;
    const EditorVariable& v = editor_variables[index];
    if (v.rules & VAR_READ_ONLY) return TRUE;
    return v.set ? v.set(text) : write_field(v, text);
}

bool editor_variable_rows_complete() { return rows_are_complete(); }
