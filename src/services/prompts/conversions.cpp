// Key codes and characters, and the echo of prompt input on the message line.
#include "ground/keys.h"
#include "ground/utf8.h"
#include "ground/message.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

int key_to_char(int code) {
    if (code == (KEY_CTRL | ' ')) return 0;
    // Dropping KEY_CTRL and flipping bit 6 turns ^G into 7 and ^? into 127.
    if (code & KEY_CTRL) code ^= 0x0140;
    if (code & KEY_SPEC) code &= 0xFF;
    return code;
}

int char_to_key(int c) {
    if (c == 0) return KEY_CTRL | ' ';
    if ((c >= 1 && c <= 31) || c == 127) return (c ^ 0x40) | KEY_CTRL;
    return c;
}

void echo_input(std::string_view text) {
    if (!message_state.disinp) return;
    message_put_text(text);
}

void echo_command(std::string_view text) {
    if (!message_state.discmd) return;
    message_put_text(text);
}

std::string_view last_character(std::string_view reply) {
    if (reply.empty()) return reply;
    return reply.substr(char_previous(reply, reply.size(), text_state.utf8));
}
