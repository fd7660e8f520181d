// Printed key names: one printer and one parser, used by the bindings, the macro
// language, the keyboard-macro tools and the test key scripts alike.
#include "ground/keys.h"

#include "services/editing/case_tables.h"

std::string key_name(int code) {
    std::string out;
    if (code & KEY_CTLX) out += "^X";
    if (code & KEY_ALT) out += "A-";
    if (code & KEY_SHIFT) out += "S-";
    if (code & KEY_MOUSE) out += "MS";
    if (code & KEY_META) out += "M-";
    if (code & KEY_SPEC) out += "FN";
    char c = static_cast<char>(code & 0xFF);
    if (code & KEY_CTRL) {
        // A lone control space is written "^@" so that it stays visible.
        if (out.empty() && c == ' ') c = '@';
        out += '^';
    }
    out += c;
    return out;
}

int parse_key_name(std::string_view text) {
    int flags = 0;
    size_t pos = 0;
    auto starts = [&](std::string_view prefix) { return text.substr(pos, prefix.size()) == prefix; };
    if (starts("^X") && text.size() > pos + 2) {
        flags |= KEY_CTLX;
        pos += 2;
    }
    if (starts("A-")) { flags |= KEY_ALT; pos += 2; }
    if (starts("S-")) { flags |= KEY_SHIFT; pos += 2; }
    if (starts("MS")) { flags |= KEY_MOUSE; pos += 2; }
    if (starts("M-")) { flags |= KEY_META; pos += 2; }
    if (starts("FN")) { flags |= KEY_SPEC; pos += 2; }
    int c = pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
    if (c == '^' && pos + 1 < text.size()) {
        flags |= KEY_CTRL;
        ++pos;
        c = static_cast<unsigned char>(text[pos]);
        if (c == '@') c = ' ';
    }
    if (c < 0x20 && pos < text.size()) {
        c += 0x40;
        flags |= KEY_CTRL;
    }
    // After a prefix, letters are folded as typed keys are, so "M-x" is "M-X".
    if (!(flags & (KEY_ALT | KEY_SHIFT | KEY_MOUSE | KEY_SPEC)) && (flags & (KEY_META | KEY_CTLX)) &&
        is_lower(c))
        c = to_upper(c);
    return c | flags;
}
