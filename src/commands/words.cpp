#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "ground/utf8.h"
#include "display/window.h"
#include "text/buffer.h"

bool is_word_char(int c) {
    unsigned char byte = static_cast<unsigned char>(c & 0xFF);
    if (!word_state.wchars.empty()) return word_state.wchars.find(static_cast<char>(byte)) != std::string::npos;
    return is_letter(byte) || (byte >= '0' && byte <= '9') || byte == '_';
}

bool at_word_char() {
    const Window* w = window_state.current_window;
    if (w->dot_offset >= w->dot_line->used) return false;
    unsigned char c = w->dot_line->at(w->dot_offset);
    // UTF-8 mode: a character of several bytes (a letter of most scripts) belongs to
    // words, unless $wchars names the word characters byte by byte.
    if (c >= 0x80 && text_state.utf8 && word_state.wchars.empty() &&
        utf8_sequence_length(w->dot_line->view(), static_cast<size_t>(w->dot_offset)) > 1)
        return true;
    return is_word_char(c);
}
