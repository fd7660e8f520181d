// Echo helpers of the search prompts: the prompt with its default and terminator,
// and texts with control characters made visible.
#include "services/core/bindings.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/byte_cells.h"
#include "ground/message.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int DEFAULT_LIMIT = 64;  // a longer default is cut with "$"

void put_text(std::string_view text) { message_put_text(text); }

void flush_terminal() {
    terminal().flush();
}

std::string terminator_name(int terminator) {
    if (terminator == (KEY_CTRL | 'M')) return "NL";
    if (terminator == (KEY_CTRL | '[')) return "META";
    return key_name(terminator);
}

}  // namespace

int show_search_prompt(std::string_view prompt, std::string_view default_text, int terminator) {
    // With discmd off nothing is drawn, and the returned column is 0.
    if (!message_state.discmd) return 0;
    write_message(prompt);
    int column = static_cast<int>(prompt.size());
    // The message line is the row just after the windows, so its index is terminal().rows.
    int row = terminal().rows;
    if (!default_text.empty()) {
        move_physical_cursor(row, column);
        message_put_char('[');
        // For a prompt of 6 bytes and the default "abc", the bracket is at 6, the text takes 7 to
        // 9 and the closing bracket is at 10, giving 11.
        column = echo_visible_text(default_text, column + 1, DEFAULT_LIMIT);
        message_put_char(']');
        column += 1;
    }
    std::string name = terminator_name(terminator);
    move_physical_cursor(row, column);
    message_put_char('<');
    put_text(name);
    put_text(">: ");
    // The 4 counts "<", ">", ":" and the blank: from column 11, the name NL leaves the cursor at
    // 17.
    column += static_cast<int>(name.size()) + 4;
    move_physical_cursor(row, column);
    flush_terminal();
    return column;
}

int echo_visible_text(std::string_view text, int column, int limit) {
    int row = terminal().rows;
    for (size_t i = 0; i < text.size();) {
        move_physical_cursor(row, column);
        // The limit is a screen column, not a length: from column 7 with limit 64, 57 characters
        // of one column fit, and a further one becomes "$" at 64. The test comes before each
        // character, so a wider one may still run past the limit.
        if (column >= limit) {
            message_put_char('$');
            column += 1;
            break;
        }
        // A character of several bytes (UTF-8 mode) is shown whole, in its columns.
        TextChar ch = text_char_at(text, i, text_state.utf8);
        if (ch.sequence) {
            put_text(text.substr(i, static_cast<size_t>(ch.length)));
            column += char_width(ch.code);
            flush_terminal();
        } else {
            column += echo_visible_char(static_cast<unsigned char>(text[i]));
        }
        i += static_cast<size_t>(ch.length);
    }
    move_physical_cursor(row, column);
    return column;
}

int echo_visible_char(int c) {
    c &= 0xFF;
    int width = 1;
    // The line break is tested first, so it shows as <NL> and never in the caret form below.
    if (c == LINE_BREAK) {
        put_text("<NL>");
        width = 4;
    } else if (c < 0x20 || c == 0x7F) {
        message_put_char('^');
        // Flipping bit 0x40 gives the letter of a control character: 0x01 becomes "A" and 0x7F
        // becomes "?".
        message_put_char(c ^ 0x40);
        width = 2;
    } else {
        message_put_char(c);
    }
    flush_terminal();
    return width;
}
