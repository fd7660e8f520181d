// The message line: the last terminal row, written straight to the terminal.
#include <algorithm>
#include <string>

#include "ground/status.h"
#include "ground/byte_cells.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "text/buffer.h"

namespace {

void set_message_colours() {
    TerminalDriver& t = terminal();
    t.set_reverse(FALSE);
    t.set_foreground(terminal_state.global_foreground);
    t.set_background(terminal_state.global_background);
    // The display's colour memory no longer matches the terminal.
    display_state.colour_foreground = display_state.colour_background = -1;
}

// An update sends the message line with the rest of the screen in one write: a
// repaint that erased it first would show a blank screen before the text.
void flush_terminal() {
    if (!display_state.in_update && !message_state.hold_flush) terminal().flush();
}

// Puts one glyph at the message-line column, taking `width` cells (a wide one two,
// a zero-width one none: it joins the glyph before); the last column is never written.
void put_glyph(char32_t c, int width = 1) {
    TerminalDriver& t = terminal();
    auto& ms = message_state;
    if (width == 0) {
        if (ms.column <= 0 || ms.column > static_cast<int>(ms.shown.size())) return;
        int at = ms.column - 1;
        if (ms.shown[at].ch == WIDE_RIGHT && at > 0) --at;
        if (!cell_add_mark(ms.shown[at], c)) return;
        move_physical_cursor(t.rows, ms.column);  // the terminal joins it to the glyph before
        t.put_char(static_cast<int>(c));
        return;
    }
    if (ms.column + width >= t.columns) return;
    move_physical_cursor(t.rows, ms.column);
    t.put_char(static_cast<int>(c));
    if (static_cast<int>(ms.shown.size()) < ms.column + width) ms.shown.resize(ms.column + width);
    ms.shown[ms.column] = Cell{c, {}};
    if (width == 2) ms.shown[ms.column + 1] = Cell{WIDE_RIGHT, {}};
    ms.column += width;
    display_state.tracked_column += width;
}

// A backspace steps back over a cell, blanking it.
void step_back() {
    TerminalDriver& t = terminal();
    auto& ms = message_state;
    if (ms.column <= 0) return;
    move_physical_cursor(t.rows, ms.column - 1);
    t.put_char(' ');
    display_forget_cursor();
    --ms.column;
    if (static_cast<int>(ms.shown.size()) > ms.column) ms.shown.resize(ms.column);
    move_physical_cursor(t.rows, ms.column);
}

// Shows the characters of a message or an echo. Control characters are shown as
// "^" and the character + 64 so none reaches the terminal raw (a line feed would
// move the cursor off the message line); a backspace steps back over a cell. In
// UTF-8 mode a valid sequence is one glyph of its width and any other byte above
// 127 the substitute.
void show_text(std::string_view text) {
    bool utf8 = text_state.utf8;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && utf8) {
            TextChar ch = text_high_char_at(text, i);
            if (ch.sequence) {
                CharShape shape = char_shape(ch.code);
                put_glyph(shape.glyph, shape.width);
            } else {
                put_glyph(SUBSTITUTE);
            }
            i += static_cast<size_t>(ch.length);
            continue;
        }
        ++i;
        if (c == '\b') {
            step_back();
        } else if (byte_is_control(c)) {
            put_glyph('^');
            put_glyph(static_cast<unsigned char>(control_letter(c)));
        } else {
            put_glyph(c);
        }
    }
}

// Decimal, octal or hexadecimal digits of a number, with "-" first when negative.
std::string number_digits(long long value, int base) {
    static constexpr char digits[] = "0123456789ABCDEF";
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string out;
    do {
        out.insert(out.begin(), digits[magnitude % base]);
        magnitude /= base;
    } while (magnitude);
    if (value < 0) out.insert(out.begin(), '-');
    return out;
}

std::string hundredths(long long value) {
    std::string out = value < 0 ? "-" : "";
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    out += std::to_string(magnitude / 100);
    out += '.';
    out += static_cast<char>('0' + magnitude % 100 / 10);
    out += static_cast<char>('0' + magnitude % 10);
    return out;
}

std::string argument_text(const MessageArg* arg, int directive) {
    if (!arg) return {};
    if (arg->is_text) return std::string(arg->text);
    switch (directive) {
    case 'o': return number_digits(arg->number, 8);
    case 'x': return number_digits(arg->number, 16);
    case 'f': return hundredths(arg->number);
    default: return number_digits(arg->number, 10);
    }
}

}  // namespace

void write_message_args(std::string_view format, std::initializer_list<MessageArg> args) {
    auto& ms = message_state;
    if (!ms.discmd) return;
    // Without a display (start-up failures, tools) only $lastmesg is kept.
    bool draw = display_state.opened;
    TerminalDriver& t = terminal();
    if (draw) {
        set_message_colours();
        if (!terminal_state.eol_erase_available) {
            erase_message();
            flush_terminal();
        }
        move_physical_cursor(t.rows, 0);
    }
    ms.column = 0;
    ms.shown.clear();
    ms.lastmesg.clear();
    // Characters past LASTMESG_MAX are counted, not kept, so a backspace takes back
    // the right character.
    size_t overflow = 0;
    std::string shown;
    auto output = [&](int c) {
        if (c == '\b') {
            if (overflow > 0) --overflow;
            else if (!ms.lastmesg.empty()) ms.lastmesg.pop_back();
        } else if (ms.lastmesg.size() < LASTMESG_MAX) {
            ms.lastmesg += static_cast<char>(c);
        } else {
            ++overflow;
        }
        shown += static_cast<char>(c);
    };
    const MessageArg* next = args.begin();
    auto take = [&]() -> const MessageArg* { return next != args.end() ? next++ : nullptr; };
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            output(static_cast<unsigned char>(c));
            continue;
        }
        if (++i >= format.size()) break;
        char d = format[i];
        switch (d) {
        case 'd': case 'D': case 'o': case 'x': case 's': case 'f':
            for (char ch : argument_text(take(), d)) output(static_cast<unsigned char>(ch));
            break;
        default:
            output(static_cast<unsigned char>(d));
        }
    }
    if (!draw) return;
    show_text(shown);
    if (terminal_state.eol_erase_available) {
        move_physical_cursor(t.rows, ms.column);
        t.erase_to_eol();
        display_forget_cursor();
        move_physical_cursor(t.rows, ms.column);
    }
    flush_terminal();
    ms.message_present = true;
}

void force_message(std::string_view text) {
    bool discmd = message_state.discmd;
    message_state.discmd = true;
    write_message("%s", text);
    message_state.discmd = discmd;
}

void erase_message() {
    TerminalDriver& t = terminal();
    auto& ms = message_state;
    if (!display_state.opened) return;
    move_physical_cursor(t.rows, 0);
    if (!ms.discmd) return;
    set_message_colours();
    if (terminal_state.eol_erase_available) {
        t.erase_to_eol();
        display_forget_cursor();
    } else {
        for (int c = 0; c < t.columns - 1; ++c) t.put_char(' ');
        display_forget_cursor();
    }
    move_physical_cursor(t.rows, 0);
    ms.column = 0;
    ms.shown.clear();
    flush_terminal();
    ms.message_present = false;
}

void force_erase_message() {
    bool discmd = message_state.discmd;
    message_state.discmd = true;
    erase_message();
    message_state.discmd = discmd;
}

void message_put_text(std::string_view text) {
    if (!display_state.opened) return;
    // Echo goes where the cursor stands on the message line (a prompt may have
    // placed it); with the cursor elsewhere, after the last character written.
    if (display_state.tracked_row == terminal().rows && display_state.tracked_column < 1000)
        message_state.column = display_state.tracked_column;
    show_text(text);
}

void message_erase_from(int column) {
    auto& ms = message_state;
    if (!display_state.opened) return;
    TerminalDriver& t = terminal();
    column = std::clamp(column, 0, std::max(t.columns - 1, 0));
    set_message_colours();
    move_physical_cursor(t.rows, column);
    if (terminal_state.eol_erase_available) {
        t.erase_to_eol();
    } else {
        for (int c = column; c < t.columns - 1; ++c) t.put_char(' ');
    }
    display_forget_cursor();
    move_physical_cursor(t.rows, column);
    ms.column = column;
    if (static_cast<int>(ms.shown.size()) > column) ms.shown.resize(column);
}

void message_put_char(int c) {
    char byte = static_cast<char>(c);
    message_put_text(std::string_view(&byte, 1));
}

void message_restore(const std::vector<Cell>& shown, int column, bool present, bool cursor_there) {
    auto& ms = message_state;
    if (!display_state.opened || shown.empty()) return;
    TerminalDriver& t = terminal();
    int row = display_state.tracked_row, cursor_column = display_state.tracked_column;
    set_message_colours();
    move_physical_cursor(t.rows, 0);
    ms.column = 0;
    ms.shown.clear();
    for (const Cell& cell : shown) {
        if (cell.ch == WIDE_RIGHT) continue;
        put_glyph(cell.ch, cell.ch >= 0x300 ? char_width(cell.ch) : 1);
        for (char32_t mark : cell.marks)
            if (mark) put_glyph(mark, 0);
    }
    if (terminal_state.eol_erase_available) {
        t.erase_to_eol();
        display_forget_cursor();
    }
    ms.column = std::min(column, ms.column);
    ms.message_present = present;
    if (cursor_there)
        move_physical_cursor(t.rows, ms.column);
    else
        move_physical_cursor(row, cursor_column);
    flush_terminal();
}
