// The key decoder. Dialects understood:
//   xterm      CSI A-D H F E, SS3 A-D H F E, SS3 P-S (F1-F4), CSI n~ (2 3 5 6 15 17-21
//              23 24), modifiers CSI 1;m X, CSI n;m ~, SS3 m X, CSI Z, SGR mouse
//              CSI < b;x;y M/m, X10 mouse CSI M b x y; the wheel (buttons 64 and 65)
//              as the mouse keys "g" (up) and "h" (down)
//   modifyOtherKeys  CSI 27;m;c~ and its formatOtherKeys form CSI c;m u (a character
//              with modifiers): given as the keys typed without it would be
//   rxvt       CSI 7~ 8~ 11~-14~, CSI n$ / n^ / n@ (Shift, Ctrl, both), CSI a-d
//              (Shift arrows), SS3 a-d (Ctrl arrows), CSI 25~-34~ (Shift F3-F10)
//   Linux      CSI [A - CSI [E (F1-F5), CSI 1~ 4~, CSI G (keypad centre)
//   tmux/screen the xterm forms with CSI 1~ / CSI 4~ for Home and End
//   bracketed paste  CSI 200~, the pasted bytes, CSI 201~: the paste events of
//              terminal.h around the bytes, which are never read as sequences
// Dropped: focus reports (CSI I, CSI O), replies with a private marker, OSC and DCS
// strings, sideways wheel events (buttons 66, 67), buttons 128 on and every other
// complete sequence.
#include "display/drivers/key_decoder.h"

#include <algorithm>
#include <vector>

#include "ground/utf8.h"
#include "display/drivers/terminal.h"

namespace {

constexpr unsigned char ESC = 27;
constexpr std::string_view paste_end_marker = "\x1b[201~";

void emit_plain(std::string& out, unsigned char b) {
    if (b == 0) {
        // NUL (Ctrl-Space) is the code ^@: an event with the Ctrl flag.
        out += '\0';
        out += static_cast<char>(EVENT_CTRL);
        out += ' ';
        return;
    }
    out += static_cast<char>(b);
}

void emit_event(std::string& out, int flags, int ch) {
    out += '\0';
    out += static_cast<char>(flags);
    out += static_cast<char>(ch);
}

// xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
int modifier_flags(int m) {
    if (m < 2) return 0;
    int bits = (m - 1) & 15;
    int flags = 0;
    if (bits & 1) flags |= EVENT_SHIFT;
    if (bits & (2 | 8)) flags |= EVENT_ALT;
    if (bits & 4) flags |= EVENT_CTRL;
    return flags;
}

struct TildeKey {
    int number;
    char letter;
    int flags;
};
// CSI n ~ numbers, sorted. 25-34 are rxvt's and the Linux console's Shift+F3..F10.
constexpr TildeKey tilde_keys[] = {
    {1, '<', 0},  {2, 'C', 0},  {3, 'D', 0},  {4, '>', 0},  {5, 'Z', 0},
    {6, 'V', 0},  {7, '<', 0},  {8, '>', 0},  {11, '1', 0}, {12, '2', 0},
    {13, '3', 0}, {14, '4', 0}, {15, '5', 0}, {17, '6', 0}, {18, '7', 0},
    {19, '8', 0}, {20, '9', 0}, {21, '0', 0}, {23, '-', 0}, {24, '=', 0},
    {25, '3', EVENT_SHIFT}, {26, '4', EVENT_SHIFT}, {28, '5', EVENT_SHIFT},
    {29, '6', EVENT_SHIFT}, {31, '7', EVENT_SHIFT}, {32, '8', EVENT_SHIFT},
    {33, '9', EVENT_SHIFT}, {34, '0', EVENT_SHIFT},
};

const TildeKey* find_tilde_key(int number) {
    auto it = std::lower_bound(std::begin(tilde_keys), std::end(tilde_keys), number,
                               [](const TildeKey& k, int n) { return k.number < n; });
    if (it == std::end(tilde_keys) || it->number != number) return nullptr;
    return it;
}

// The key letter of a final byte of CSI 1;m X or SS3 X; 0 when none.
char letter_key(unsigned char final) {
    switch (final) {
    case 'A': return 'P';
    case 'B': return 'N';
    case 'C': return 'F';
    case 'D': return 'B';
    case 'H': return '<';
    case 'F': return '>';
    case 'E': return 'L';
    case 'G': return 'L';
    case 'P': return '1';
    case 'Q': return '2';
    case 'R': return '3';
    case 'S': return '4';
    default: return 0;
    }
}

// Parameters are cut here: one past the largest code point, so an overlong
// character number stays out of range instead of wrapping.
constexpr int PARAM_MAX = 0x110000;

struct Params {
    std::vector<int> values;
    unsigned char private_marker = 0;  // one of < = > ? before the numbers
    bool intermediate = false;         // bytes 0x20-0x2F before the final byte
    bool malformed = false;            // sub-parameters or stray markers
};

// Parses the bytes between the introducer (2 bytes) and the final byte.
Params parse_params(const KeyDecoder& d) {
    Params p;
    int value = -1;
    for (int i = 2; i < d.length - 1; ++i) {
        unsigned char b = d.sequence[i];
        if (b >= '0' && b <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (b - '0');
            if (value > PARAM_MAX) value = PARAM_MAX;
        } else if (b == ';') {
            p.values.push_back(value < 0 ? 0 : value);
            value = -1;
        } else if (b >= '<' && b <= '?') {
            if (i == 2) p.private_marker = b;
            else p.malformed = true;
        } else if (b >= 0x20 && b <= 0x2F) {
            p.intermediate = true;
        } else {
            p.malformed = true;  // ':' sub-parameters
        }
    }
    if (value >= 0 || !p.values.empty()) p.values.push_back(value < 0 ? 0 : value);
    return p;
}

int param(const Params& p, size_t i, int fallback) {
    return i < p.values.size() && p.values[i] > 0 ? p.values[i] : fallback;
}

void emit_mouse(KeyDecoder& d, std::string& out, int cb, int x, int y, bool sgr, bool release) {
    if (cb & 128) return;  // buttons 8 and on: no key
    int flags = EVENT_MOUSE;
    if (cb & 4) flags |= EVENT_SHIFT;
    if (cb & 16) flags |= EVENT_CTRL;
    int column = std::clamp(x - 1, 0, 255);
    int row = std::clamp(y - 1, 0, 255);
    int button = cb & 3;
    char letter;
    if (cb & 64) {
        // The wheel: a press for each notch, up (64) or down (65); no release, and
        // no key for the sideways wheel or for a motion report.
        if (release || (cb & 32) || button > 1) return;
        letter = button == 0 ? 'g' : 'h';
    } else if (cb & 32) {
        // Motion: one event per cell entered, and only when the rules allow it.
        if (column == d.mouse_column && row == d.mouse_row) return;
        d.mouse_column = column;
        d.mouse_row = row;
        if (!d.report_motion) return;
        letter = 'm';
    } else {
        if (!sgr && button == 3) {
            // X10 release names no button: take the lowest one held.
            if (d.mouse_buttons == 0) return;
            button = d.mouse_buttons & 1 ? 0 : d.mouse_buttons & 2 ? 1 : 2;
            release = true;
        }
        if (button == 3) return;
        static constexpr char press_letter[] = {'a', 'c', 'e'};
        letter = static_cast<char>(press_letter[button] + (release ? 1 : 0));
        if (release) d.mouse_buttons &= ~(1 << button);
        else d.mouse_buttons |= 1 << button;
        d.mouse_column = column;
        d.mouse_row = row;
    }
    out += '\0';
    out += static_cast<char>(flags);
    out += static_cast<char>(column);
    out += static_cast<char>(row);
    out += letter;
}

// CSI 27;m;c~ and CSI c;m u: character c with modifiers, given as the same keys
// typed on a terminal without modifyOtherKeys. Alt is ESC (the meta prefix) first;
// Ctrl makes the control character where there is one (Ctrl+a 1, Ctrl+? DEL,
// Ctrl+Space NUL) and otherwise stays a flag (Ctrl+1); Shift is in the character
// (a letter is upper-cased) except on control characters (Shift+Return). Other
// characters arrive as their UTF-8 bytes, as typed.
void emit_modified_char(std::string& out, int m, int c) {
    if (c < 0 || c >= PARAM_MAX || (c >= 0xD800 && c <= 0xDFFF)) return;
    int flags = modifier_flags(m);
    bool shift = flags & EVENT_SHIFT, ctrl = flags & EVENT_CTRL;
    if (flags & EVENT_ALT) out += static_cast<char>(ESC);
    if (c >= 0x80) {
        utf8_append(out, static_cast<char32_t>(c));
    } else if (c == 0) {
        emit_event(out, EVENT_CTRL | (shift ? EVENT_SHIFT : 0), ' ');  // ^@
    } else if (c < 32 || c == 127) {
        // Control characters carry their Ctrl already.
        if (shift) emit_event(out, EVENT_SHIFT, c);
        else emit_plain(out, static_cast<unsigned char>(c));
    } else {
        if (shift && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        bool has_control = (c >= '@' && c <= '_') || (c >= 'a' && c <= 'z');
        if (!ctrl) emit_plain(out, static_cast<unsigned char>(c));
        else if (has_control) emit_plain(out, static_cast<unsigned char>(c & 0x1F));
        else if (c == '?') emit_plain(out, 127);
        else if (c == ' ') emit_plain(out, 0);
        else emit_event(out, EVENT_CTRL, c);
    }
}

void finish_csi(KeyDecoder& d, std::string& out) {
    unsigned char final = d.sequence[d.length - 1];
    Params p = parse_params(d);
    if (p.malformed) return;
    if (p.private_marker == '<') {
        if ((final == 'M' || final == 'm') && !p.intermediate && p.values.size() == 3)
            emit_mouse(d, out, p.values[0], p.values[1], p.values[2], true, final == 'm');
        return;
    }
    if (p.private_marker || p.intermediate) return;  // terminal replies
    switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
        int number = param(p, 0, 0);
        if (final == '~' && p.values.size() == 1 && (number == 200 || number == 201)) {
            // A paste starts (an end marker outside a paste is dropped).
            if (number == 200) {
                emit_event(out, EVENT_SPEC, PASTE_BEGIN);
                d.phase = DecoderPhase::paste;
                d.paste_matched = 0;
            }
            return;
        }
        if (final == '~' && number == 27) {
            if (p.values.size() == 3) emit_modified_char(out, param(p, 1, 1), p.values[2]);
            return;
        }
        const TildeKey* key = find_tilde_key(number);
        if (!key || p.values.size() > 2) return;
        int flags = EVENT_SPEC | key->flags;
        if (final == '~') flags |= modifier_flags(param(p, 1, 1));
        else if (final == '$') flags |= EVENT_SHIFT;
        else if (final == '^') flags |= EVENT_CTRL;
        else flags |= EVENT_SHIFT | EVENT_CTRL;
        emit_event(out, flags, key->letter);
        return;
    }
    case 'Z':
        emit_event(out, EVENT_SHIFT, '\t');
        return;
    case 'u':
        if (!p.values.empty() && p.values.size() <= 2)
            emit_modified_char(out, param(p, 1, 1), p.values[0]);
        return;
    case 'a': case 'b': case 'c': case 'd': {
        static constexpr char rxvt_arrows[] = {'P', 'N', 'F', 'B'};
        if (p.values.empty()) emit_event(out, EVENT_SPEC | EVENT_SHIFT, rxvt_arrows[final - 'a']);
        return;
    }
    default:
        break;
    }
    char letter = letter_key(final);
    if (!letter || p.values.size() > 2) return;
    int m = p.values.size() == 2 ? param(p, 1, 1) : param(p, 0, 1);
    emit_event(out, EVENT_SPEC | modifier_flags(m), letter);
}

void finish_ss3(KeyDecoder& d, std::string& out) {
    unsigned char final = d.sequence[d.length - 1];
    Params p = parse_params(d);
    if (p.malformed || p.private_marker || p.intermediate || p.values.size() > 2) return;
    int m = p.values.empty() ? 1 : p.values.back();
    if (final >= 'a' && final <= 'd') {
        static constexpr char rxvt_arrows[] = {'P', 'N', 'F', 'B'};
        emit_event(out, EVENT_SPEC | EVENT_CTRL, rxvt_arrows[final - 'a']);
        return;
    }
    if (final == 'u') final = 'E';  // rxvt's keypad centre
    if (char letter = letter_key(final); letter && final != 'G') {
        emit_event(out, EVENT_SPEC | modifier_flags(m), letter);
        return;
    }
    // The application keypad (when a multiplexer left it on): the plain characters.
    if (final >= 'j' && final <= 'y') {
        static constexpr char keypad[] = "*+,-./0123456789";
        emit_plain(out, static_cast<unsigned char>(keypad[final - 'j']));
    } else if (final == 'M') {
        emit_plain(out, '\r');
    } else if (final == 'X') {
        emit_plain(out, '=');
    }
}

void finish_x10(KeyDecoder& d, std::string& out) {
    int cb = d.sequence[3] - 32, x = d.sequence[4] - 32, y = d.sequence[5] - 32;
    if (cb < 0) return;
    emit_mouse(d, out, cb, x, y, false, false);
}

// The bytes of an unfinished sequence, as typed keys (M-[ or M-O and the rest).
void replay(KeyDecoder& d, std::string& out) {
    if (!d.overflowed)
        for (int i = 0; i < d.length; ++i) emit_plain(out, d.sequence[i]);
    d.phase = DecoderPhase::ground;
    d.length = 0;
    d.overflowed = false;
}

void append(KeyDecoder& d, unsigned char b) {
    if (d.length < static_cast<int>(d.sequence.size())) d.sequence[d.length++] = b;
    else d.overflowed = true;
}

void start(KeyDecoder& d, DecoderPhase phase) {
    d.phase = phase;
    d.length = 0;
    d.overflowed = false;
}

void finish(KeyDecoder& d) {
    // A paste begun by the sequence just finished stays in its phase.
    if (d.phase != DecoderPhase::paste) d.phase = DecoderPhase::ground;
    d.length = 0;
    d.overflowed = false;
}

// The end of a paste, after the part of the end marker that turned out to be text.
void end_paste(KeyDecoder& d, std::string& out) {
    for (int i = 0; i < d.paste_matched; ++i) out += paste_end_marker[static_cast<size_t>(i)];
    d.paste_matched = 0;
    emit_event(out, EVENT_SPEC, PASTE_END);
    d.phase = DecoderPhase::ground;
}

}  // namespace

void key_decoder_feed(KeyDecoder& d, unsigned char b, std::string& out) {
    switch (d.phase) {
    case DecoderPhase::ground:
        if (b == ESC) {
            start(d, DecoderPhase::escape);
            append(d, b);
        } else {
            emit_plain(out, b);
        }
        return;
    case DecoderPhase::escape:
        if (b == '[' || b == 'O') {
            d.phase = b == '[' ? DecoderPhase::csi : DecoderPhase::ss3;
            append(d, b);
        } else if (b == ']' || b == 'P') {
            d.phase = DecoderPhase::string;
            append(d, b);
        } else if (b == ESC) {
            out += static_cast<char>(ESC);  // ESC ESC: the first is a key of its own
        } else {
            out += static_cast<char>(ESC);
            emit_plain(out, b);
            finish(d);
        }
        return;
    case DecoderPhase::csi:
    case DecoderPhase::ss3: {
        bool csi = d.phase == DecoderPhase::csi;
        if (csi && d.length == 2 && b == '[') {
            d.phase = DecoderPhase::linux_fkey;
            append(d, b);
            return;
        }
        if (csi && d.length == 2 && b == 'M') {
            d.phase = DecoderPhase::x10_mouse;
            append(d, b);
            return;
        }
        bool rxvt_suffix = csi && b == '$' && d.length > 2 && d.sequence[2] >= '0' &&
                           d.sequence[2] <= '9' && d.sequence[d.length - 1] >= '0' &&
                           d.sequence[d.length - 1] <= '9' && !d.overflowed;
        if (b >= 0x20 && b <= 0x3F && !rxvt_suffix) {
            append(d, b);
            return;
        }
        if ((b >= 0x40 && b <= 0x7E) || rxvt_suffix) {
            bool overflowed = d.overflowed;
            append(d, b);
            if (!overflowed && !d.overflowed) {
                if (csi) finish_csi(d, out);
                else finish_ss3(d, out);
            }
            finish(d);
            return;
        }
        // A control or 8-bit byte: the sequence was not one; give its bytes back.
        replay(d, out);
        key_decoder_feed(d, b, out);
        return;
    }
    case DecoderPhase::linux_fkey:
        if (b >= 'A' && b <= 'E') emit_event(out, EVENT_SPEC, '1' + (b - 'A'));
        else if (b < 0x20 || b > 0x7E) {
            replay(d, out);
            key_decoder_feed(d, b, out);
            return;
        }
        finish(d);
        return;
    case DecoderPhase::x10_mouse:
        append(d, b);
        if (d.length == 6) {
            finish_x10(d, out);
            finish(d);
        }
        return;
    case DecoderPhase::string:
        if (b == 7) {
            finish(d);
        } else if (b == ESC) {
            d.phase = DecoderPhase::string_escape;
        } else {
            append(d, b);
        }
        return;
    case DecoderPhase::paste:
        if (b == static_cast<unsigned char>(paste_end_marker[static_cast<size_t>(d.paste_matched)])) {
            if (++d.paste_matched == static_cast<int>(paste_end_marker.size())) {
                d.paste_matched = 0;
                emit_event(out, EVENT_SPEC, PASTE_END);
                d.phase = DecoderPhase::ground;
            }
            return;
        }
        // What looked like the end marker was text; this byte may start it again.
        for (int i = 0; i < d.paste_matched; ++i) out += paste_end_marker[static_cast<size_t>(i)];
        d.paste_matched = 0;
        if (b == ESC) d.paste_matched = 1;
        else emit_plain(out, b);
        return;
    case DecoderPhase::string_escape:
        finish(d);
        if (b != '\\') {
            // ESC ended the string; it starts whatever follows.
            start(d, DecoderPhase::escape);
            append(d, ESC);
            key_decoder_feed(d, b, out);
        }
        return;
    }
}

void key_decoder_timeout(KeyDecoder& d, std::string& out) {
    switch (d.phase) {
    case DecoderPhase::ground:
        return;
    case DecoderPhase::escape:
    case DecoderPhase::string_escape:
        // A lone ESC (after a string: the string is dropped).
        out += static_cast<char>(ESC);
        finish(d);
        return;
    case DecoderPhase::paste:
        end_paste(d, out);
        return;
    default:
        replay(d, out);
        return;
    }
}

int key_decoder_wait_ms(const KeyDecoder& d) {
    switch (d.phase) {
    case DecoderPhase::ground:
        return -1;
    case DecoderPhase::escape:
    case DecoderPhase::string_escape:
        return d.escape_wait_ms;
    case DecoderPhase::string:
        // ESC ] or ESC P with nothing after it is M-] or M-P typed by the user.
        return d.length == 2 ? d.escape_wait_ms : d.sequence_wait_ms;
    case DecoderPhase::paste:
        return d.paste_wait_ms;
    default:
        return d.sequence_wait_ms;
    }
}

void key_decoder_reset(KeyDecoder& d) {
    d.phase = DecoderPhase::ground;
    d.paste_matched = 0;
    finish(d);
    d.mouse_buttons = 0;
    d.mouse_column = -1;
    d.mouse_row = -1;
}

std::string key_decoder_decode(KeyDecoder& d, std::string_view bytes) {
    std::string out;
    for (char c : bytes) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    while (key_decoder_wait_ms(d) >= 0) key_decoder_timeout(d, out);
    return out;
}
