// The message line: the last terminal row, written straight to the terminal.
#include <algorithm>
#include <string>

#include "core/status.h"
#include "display/byte_cells.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/message.h"

namespace {

void set_message_colours() {
    TerminalDriver& t = terminal();
    t.set_reverse(FALSE);
    t.set_foreground(terminal_state.global_foreground);
    t.set_background(terminal_state.global_background);
    // The display's colour memory no longer matches the terminal.
    display_state.colour_foreground = display_state.colour_background = -1;
}

void flush_terminal() {
    terminal().flush();
}

// Puts one cell at the message-line column; the last column is never written.
void put_cell(int c) {
    TerminalDriver& t = terminal();
    auto& ms = message_state;
    if (ms.column + 1 >= t.columns) return;
    move_physical_cursor(t.rows, ms.column);
    t.put_char(c);
    if (static_cast<int>(ms.shown.size()) <= ms.column) ms.shown.resize(ms.column + 1, ' ');
    ms.shown[ms.column] = static_cast<char>(c);
    ++ms.column;
    ++display_state.tracked_column;
}

// Shows a character of a message or an echo. Control characters are shown as
// "^" and the character + 64 so none reaches the terminal raw (a line feed would
// move the cursor off the message line); a backspace steps back over a cell.
void show_char(int c) {
    TerminalDriver& t = terminal();
    auto& ms = message_state;
    c &= 0xFF;
    if (c == '\b') {
        if (ms.column <= 0) return;
        move_physical_cursor(t.rows, ms.column - 1);
        t.put_char(' ');
        display_forget_cursor();
        --ms.column;
        if (static_cast<int>(ms.shown.size()) > ms.column) ms.shown.resize(ms.column);
        move_physical_cursor(t.rows, ms.column);
        return;
    }
    if (byte_is_control(static_cast<unsigned char>(c))) {
        put_cell('^');
        put_cell(control_letter(static_cast<unsigned char>(c)));
        return;
    }
    put_cell(c);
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
    auto output = [&](int c) {
        if (c == '\b') {
            if (overflow > 0) --overflow;
            else if (!ms.lastmesg.empty()) ms.lastmesg.pop_back();
        } else if (ms.lastmesg.size() < LASTMESG_MAX) {
            ms.lastmesg += static_cast<char>(c);
        } else {
            ++overflow;
        }
        if (draw) show_char(c);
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

void message_put_char(int c) {
    if (!display_state.opened) return;
    // Echo goes where the cursor stands on the message line (a prompt may have
    // placed it); with the cursor elsewhere, after the last character written.
    if (display_state.tracked_row == terminal().rows && display_state.tracked_column < 1000)
        message_state.column = display_state.tracked_column;
    show_char(c);
}

void message_restore(std::string_view shown, int column, bool present, bool cursor_there) {
    auto& ms = message_state;
    if (!display_state.opened || shown.empty()) return;
    TerminalDriver& t = terminal();
    int row = display_state.tracked_row, cursor_column = display_state.tracked_column;
    set_message_colours();
    move_physical_cursor(t.rows, 0);
    ms.column = 0;
    ms.shown.clear();
    for (char c : shown) put_cell(static_cast<unsigned char>(c));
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
