// Free-text replies typed on the message line, or taken from a running command line.
#include <algorithm>
#include <string>

#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_terminal.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

bool is_control(unsigned char c) { return c < 32 || c == 127; }

// Erases the echo of one stored character: control characters show as "^X" (two
// columns), a carriage return as "<NL>" (four).
void erase_stored(unsigned char c) {
    echo_input("\b \b");
    if (is_control(c)) echo_input("\b \b");
    if (c == LINE_BREAK) echo_input("\b\b  \b\b");
}

void echo_stored(unsigned char c);

// Takes the last character off the reply and its echo off the message line. A
// character of several bytes (UTF-8 mode) may take none, one or two cells, so the
// reply is echoed again from its first column instead.
void erase_last(std::string& text, int reply_column) {
    std::string_view last = last_character(text);
    if (last.size() == 1) {
        erase_stored(static_cast<unsigned char>(text.back()));
        text.pop_back();
        return;
    }
    text.resize(text.size() - last.size());
    if (!message_state.disinp) return;
    message_erase_from(reply_column);
    for (size_t i = 0; i < text.size();) {
        size_t length = static_cast<size_t>(char_length_at(text, i, true));
        if (length > 1) echo_input(std::string_view(text).substr(i, length));
        else echo_stored(static_cast<unsigned char>(text[i]));
        i += length;
    }
}

void echo_stored(unsigned char c) {
    if (c == LINE_BREAK) {
        echo_input("<NL>");
    } else if (is_control(c)) {
        char shown[2] = {'^', static_cast<char>(c ^ 0x40)};
        echo_input(std::string_view(shown, 2));
    } else {
        char shown = static_cast<char>(c);
        echo_input(std::string_view(&shown, 1));
    }
}

}  // namespace

int prompt_string(std::string_view prompt, std::string& reply, int size) {
    return prompt_string_until(prompt, reply, size, KEY_CTRL | 'M');
}

int prompt_string_until(std::optional<std::string_view> prompt, std::string& reply, int size,
                        int terminator) {
    int limit = std::max(size - 1, 0);
    if (macro_state.cmdline_active) {
        std::string value;
        if (next_argument(value, limit) != TRUE) return FALSE;
        reply = value;
        return TRUE;
    }
    if (!message_state.discmd) {
        // The echo then starts at column 0 over whatever the line shows.
        move_physical_cursor(terminal().rows, 0);
        message_state.column = 0;
    } else if (prompt)
        // Prompts can carry names ("Buffer name[a%d.c0]: "): shown as they are,
        // never read as a format.
        write_message("%s", *prompt);
    return read_string(reply, size, terminator);
}

int read_string(std::string& reply, int size, int terminator) {
    // Edited on a copy: an aborted prompt leaves the caller's text as it was.
    size_t limit = static_cast<size_t>(std::max(size - 1, 0));
    std::string text;
    bool quoted = false;
    int reply_column = message_state.column;  // where the echo of the reply starts
    for (;;) {
        int key = get_key();
        std::string typed = core_state.key_text;  // a character of several bytes
        if (key == terminator && !quoted) {
            erase_message();
            reply = text;
            return text.empty() ? FALSE : TRUE;
        }
        if (key == KEY_PASTE) {
            // Pasted text goes in as if quoted, line ends as line breaks, as far as
            // the reply has room.
            for_each_pasted_char(core_state.paste_text, text_state.utf8, [&](std::string_view ch) {
                if (text.size() + ch.size() > limit) return false;
                text += ch;
                if (ch.size() > 1) echo_input(ch);
                else echo_stored(static_cast<unsigned char>(ch[0]));
                return true;
            });
            quoted = false;
            prompt_flush();
            continue;
        }
        int c = key_to_char(key);
        if (key == prompt_state.abort_key && !quoted) {
            cmd_abort_command(FALSE, 1);
            prompt_flush();
            return ABORT;
        }
        bool special = (key & (KEY_MOUSE | KEY_SPEC)) != 0;
        if (!quoted && special) continue;
        if (!quoted && (c == 127 || c == 8)) {
            if (!text.empty()) erase_last(text, reply_column);
            prompt_flush();
            continue;
        }
        if (!quoted && c == 11) {
            reply.clear();
            write_message("");
            prompt_flush();
            return TRUE;
        }
        if (!quoted && c == 21) {
            while (!text.empty()) erase_last(text, reply_column);
            prompt_flush();
            continue;
        }
        if (key == prompt_state.quote_key && !quoted) {
            quoted = true;
            continue;
        }
        quoted = false;
        if (special) {
            for (char ch : key_name(key)) {
                if (text.size() >= limit) break;
                text += ch;
                echo_stored(static_cast<unsigned char>(ch));
            }
        } else if (typed.size() > 1) {
            // A character goes in whole or not at all.
            if (text.size() + typed.size() <= limit) {
                text += typed;
                echo_input(typed);
            }
        } else if (text.size() < limit) {
            unsigned char byte = static_cast<unsigned char>(c & 0xFF);
            text += static_cast<char>(byte);
            echo_stored(byte);
        }
        prompt_flush();
    }
}
