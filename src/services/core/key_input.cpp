// The three layers of key reading: raw values (the queue of keys handed back or
// typed ahead, keyboard macro playback and recording), decoded key codes, and
// prefixed command keys.
#include <string>

#include "services/editing/case_tables.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/mouse.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

namespace {

// Bytes of the UTF-8 sequence a lead byte starts (0: no lead byte).
int sequence_length(int lead) { return lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0; }

// A full store may end inside an extended key (0, flags, [column, row,] key) or,
// in UTF-8 mode, inside the bytes of a typed character; such a tail would decode
// as a different key on playback, so it is dropped.
void drop_partial_event() {
    CoreState& s = core_state;
    int i = 0;
    while (i < s.macro_end) {
        int value = s.macro_keys[i] & 0xFF;
        if (value != 0) {
            int length = text_state.utf8 ? sequence_length(value) : 0;
            int k = 1;
            while (k < length && i + k < s.macro_end && utf8_is_continuation(s.macro_keys[i + k] & 0xFF)) ++k;
            if (k < length && i + k == s.macro_end) {
                s.macro_end = i;
                break;
            }
            i += k;
            continue;
        }
        int length = 3;
        if (i + 1 < s.macro_end && (s.macro_keys[i + 1] & EVENT_MOUSE)) length = 5;
        if (i + length > s.macro_end) {
            s.macro_end = i;
            break;
        }
        if ((s.macro_keys[i + 1] & 0xFF) == EVENT_SPEC && (s.macro_keys[i + 2] & 0xFF) == PASTE_BEGIN) {
            // A paste is kept whole or not at all: its values up to the end event.
            int end = i + 3;
            while (end + 2 < s.macro_end && !((s.macro_keys[end] & 0xFF) == 0 &&
                                              (s.macro_keys[end + 1] & 0xFF) == EVENT_SPEC &&
                                              (s.macro_keys[end + 2] & 0xFF) == PASTE_END))
                ++end;
            if (end + 2 >= s.macro_end) {
                s.macro_end = i;
                break;
            }
            length = end + 3 - i;
        }
        i += length;
    }
}

// The stream byte of the abort key, or -1 when it is no single byte (a special key).
int abort_key_byte() {
    int key = prompt_state.abort_key;
    if (key & ~(KEY_CTRL | 0xFF)) return -1;
    int low = key & 0xFF;
    if (!(key & KEY_CTRL)) return low;
    if (low == ' ') return -1;  // ^@ arrives as an extended key
    return low ^ 0x40;
}

int fold_letter(int code) {
    int low = code & 0xFF;
    return is_lower(low) ? (code & ~0xFF) | to_upper(low) : code;
}

// The text of a paste up to its end event: the bytes as they came (a NUL arrives as
// the ^@ event). Keyboard macros hold the same values, so a recorded paste plays
// back as one.
void read_paste() {
    CoreState& s = core_state;
    std::string& text = s.paste_text;
    text.clear();
    bool playing = s.macro_mode == MACRO_PLAY;
    for (;;) {
        int value = read_key() & 0xFF;
        if (playing && s.macro_mode != MACRO_PLAY) {
            // The abort key stopped the playback (or the macro ran out) inside the
            // paste: what it read is a key again, and the paste ends here.
            unread_key(value);
            return;
        }
        if (value != 0) {
            text += static_cast<char>(value);
            continue;
        }
        int flags = read_key() & 0xFF;
        if (flags & EVENT_MOUSE) {
            read_key();
            read_key();
        }
        int letter = read_key() & 0xFF;
        if ((flags & EVENT_SPEC) && letter == PASTE_END) return;
        if (flags == EVENT_CTRL && letter == ' ') text += '\0';
    }
}

// Another value can be read without waiting: the playing macro's next one, a key
// handed back, or input the terminal already has.
bool value_waiting() {
    CoreState& s = core_state;
    if (!s.key_queue.empty()) return true;
    if (s.macro_mode == MACRO_PLAY) return s.macro_cursor < s.macro_end;
    return terminal().type_ahead();
}

// The rest of a character typed in UTF-8 mode: the terminal sends its bytes
// together, so those already waiting that continue the sequence validly are its
// own; anything else is handed back to be read as the next key. key_text gets the
// bytes when there is more than the lead.
void read_character_rest(int lead) {
    CoreState& s = core_state;
    std::string text(1, static_cast<char>(lead));
    size_t length = static_cast<size_t>(sequence_length(lead));
    while (text.size() < length && value_waiting()) {
        int value = read_key();
        // The bytes so far, this one and valid continuations after it must make a sequence.
        std::string trial = text + static_cast<char>(value & 0xFF);
        trial.append(length - trial.size(), '\x80');
        if ((value & ~0xFF) != 0 || static_cast<size_t>(utf8_sequence_length(trial, 0)) != length) {
            unread_key(value);
            break;
        }
        text += static_cast<char>(value);
    }
    if (text.size() > 1) s.key_text = text;
}

// Whether a value typed ahead is the abort key itself, not a byte inside an event
// (a mouse position, the letter of a special key) or a paste: the terminal's stream
// is followed from one value to the next.
bool typed_abort(int value, int abort_byte) {
    CoreState& s = core_state;
    value &= 0xFF;
    int& left = s.type_ahead_event;  // values of an event still to come
    if (left > 0) {
        if (s.type_ahead_flags < 0) {
            s.type_ahead_flags = value;
            if (value & EVENT_MOUSE) left += 2;  // its position comes before the letter
        }
        if (--left == 0 && (s.type_ahead_flags & EVENT_SPEC)) {
            if (value == PASTE_BEGIN) s.type_ahead_paste = true;
            if (value == PASTE_END) s.type_ahead_paste = false;
        }
        return false;
    }
    if (value == 0) {
        left = 2;  // the flags and the letter
        s.type_ahead_flags = -1;
        return false;
    }
    return !s.type_ahead_paste && value == abort_byte;
}

}  // namespace

bool keyboard_interrupted() {
    CoreState& s = core_state;
    int abort_byte = abort_key_byte();
    if (abort_byte < 0) return false;
    // Everything typed meanwhile is read and queued in order, so the abort key is
    // found behind other keys. While a macro plays, the queued keys wait for its end.
    while (terminal().type_ahead()) {
        int c = terminal().get_char();
        if (typed_abort(c, abort_byte)) {
            // The abort key wins: what was typed before it goes with the work.
            s.key_queue.resize(s.handed_back);
            s.type_ahead_event = 0;
            s.type_ahead_paste = false;
            return true;
        }
        s.key_queue.push_back(c);
    }
    return false;
}

int read_key() {
    CoreState& s = core_state;
    // A key a pop-up read and left is handed back first and not recorded again: it
    // was recorded (or played) when the pop-up read it.
    if (s.handed_back > 0) {
        --s.handed_back;
        s.lastkey = s.key_queue.front();
        s.key_queue.pop_front();
        return s.lastkey;
    }
    if (s.macro_mode == MACRO_PLAY) {
        // A huge repeat count must stay stoppable: look for the abort key between passes
        // and every so many values.
        bool at_pass_end = s.macro_cursor >= s.macro_end;
        if ((at_pass_end || (s.macro_cursor + 1) % INTERRUPT_STEPS == 0) && keyboard_interrupted()) {
            // The abort key then runs as the key typed: it stops the macro and says so.
            s.macro_mode = MACRO_STOP;
            s.lastkey = abort_key_byte();
            return s.lastkey;
        }
        if (s.macro_cursor < s.macro_end) return s.macro_keys[s.macro_cursor++];
        if (--s.macro_repeat >= 1 && s.macro_end > 0) {
            s.macro_cursor = 0;
            return s.macro_keys[s.macro_cursor++];
        }
        s.macro_mode = MACRO_STOP;
        update_display(false);
    }
    int c;
    if (!s.key_queue.empty()) {
        c = s.key_queue.front();
        s.key_queue.pop_front();
    } else {
        c = terminal().get_char();
        // Read past the type-ahead scan: the terminal sends an event whole, so this
        // value is never inside one the scan began.
        s.type_ahead_event = 0;
    }
    s.lastkey = c;
    if (s.macro_mode == MACRO_RECORD) {
        s.macro_keys[s.macro_cursor++] = static_cast<short>(c);
        s.macro_end = s.macro_cursor;
        // The last slot stays free; what was recorded remains the macro.
        if (s.macro_cursor >= MACRO_SLOTS - 1) {
            s.macro_mode = MACRO_STOP;
            drop_partial_event();
            sound_bell();
        }
    }
    return c;
}

void unread_key(int key) {
    CoreState& s = core_state;
    s.key_queue.push_front(key);
    ++s.handed_back;
}

void read_as_typed(std::string_view values) {
    CoreState& s = core_state;
    auto at = s.key_queue.begin() + static_cast<std::ptrdiff_t>(s.handed_back);
    for (char c : values) at = s.key_queue.insert(at, static_cast<unsigned char>(c)) + 1;
}

int get_key() {
    core_state.key_text.clear();
    int c = read_key() & 0xFF;
    if (c >= 0xC2 && c <= 0xF4 && text_state.utf8) read_character_rest(c);
    if (c == 0) {
        int flags = read_key() & 0xFF;
        if (flags & EVENT_MOUSE) {
            mouse_state.xpos = read_key() & 0xFF;
            mouse_state.ypos = read_key() & 0xFF;
        }
        c = (read_key() & 0xFF) | (flags << 8);
        if (c == KEY_PASTE) read_paste();
    }
    int low = c & 0xFF;
    if (low < 0x20 || low == 0x7F) c = (c ^ 0x40) | KEY_CTRL;
    return c;
}

int get_command_key() {
    int code = get_key();
    const KeyBinding* b = find_binding(code);
    if (b && b->kind == BIND_COMMAND && b->command) {
        if (b->command->function == cmd_meta_prefix) return fold_letter(get_key()) | KEY_META;
        if (b->command->function == cmd_ctlx_prefix) return fold_letter(get_key()) | KEY_CTLX;
    }
    return code;
}
