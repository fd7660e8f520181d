#include "commands/case_tables.h"
#include "commands/columns.h"
#include "display/window.h"

bool is_word_char(int c) {
    unsigned char byte = static_cast<unsigned char>(c & 0xFF);
    if (!word_state.wchars.empty()) return word_state.wchars.find(static_cast<char>(byte)) != std::string::npos;
    return is_letter(byte) || (byte >= '0' && byte <= '9') || byte == '_';
}

bool at_word_char() {
    const Window* w = window_state.current_window;
    if (w->dot_offset >= w->dot_line->used) return false;
    return is_word_char(w->dot_line->at(w->dot_offset));
}
