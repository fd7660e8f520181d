// The command-line tokenizer.
#include "services/macro/tokenizer.h"

namespace {

char escaped(char c) {
    switch (c) {
        case 'b': return 8;
        case 'e': return 27;
        case 'f': return 12;
        case 'l': return 10;
        case 'n': return 13;
        case 'r': return 13;
        case 't': return 9;
        default: return c;
    }
}

}  // namespace

size_t next_token(std::string_view text, size_t position, std::string& token, int size) {
    token.clear();
    size_t keep = size > 0 ? static_cast<size_t>(size - 1) : 0;
    size_t i = position;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool quoted = false;
    while (i < text.size()) {
        char c = text[i++];
        if (c == '~') {
            if (i == text.size()) break;  // a tilde at the very end ends the token
            c = escaped(text[i++]);
        } else if (quoted ? c == '"' : (c == ' ' || c == '\t')) {
            break;  // the separator is consumed, never stored
        } else if (c == '"') {
            quoted = true;  // stored: it marks the token as a string
        }
        if (token.size() < keep) token.push_back(c);
    }
    return i;
}
