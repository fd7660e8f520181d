// Incremental search: the cursor follows the match while the string is typed or
// pasted. A deletion replays the keys of the search from its start; any other
// command key ends the search and is then run as typed.
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/mouse.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "services/prompts/prompt.h"
#include "commands/search/buffer_cursor.h"
#include "commands/search/search.h"
#include "text/buffer.h"

namespace {

constexpr int RECORD_MAX = 255;
constexpr int STRING_LIMIT = 128;  // a string this long is refused
constexpr int SHOWN_LIMIT = 64;

// One key of a search, with the bytes it stands for when it is text of its own: a
// paste, or a character of several bytes typed in UTF-8 mode.
struct RecordedKey {
    int code = 0;
    std::string text;
};

// The keys of one search: replayed from the start after a deletion.
struct KeyRecord {
    std::vector<RecordedKey> keys;
    int replay = -1;  // next key to replay, -1 when keys come from the terminal
};

// The stream values of the last key read from the terminal, prefix and all, so that
// a key that ends the search can be given back to the command loop unchanged.
struct LastKey {
    std::string bytes;
    bool fresh = false;  // read from the terminal (not replayed)
};

// Stream values for one decoded key code, as the terminal driver delivers them.
void append_stream_values(std::string& out, int code) {
    int low = code & 0xFF;
    bool event = (code & ~(KEY_CTRL | 0xFF)) || code == (KEY_CTRL | ' ');
    if (event) {
        out += '\0';
        out += static_cast<char>((code >> 8) & 0xFF);
        if (code & KEY_MOUSE) {
            out += static_cast<char>(mouse_state.xpos);
            out += static_cast<char>(mouse_state.ypos);
        }
        out += static_cast<char>(low);
    } else if (code & KEY_CTRL) {
        out += static_cast<char>(low ^ 0x40);
    } else {
        out += static_cast<char>(low);
    }
}

void push_back_key(const LastKey& key) {
    if (key.bytes.empty()) return;
    CoreState& c = core_state;
    int values = static_cast<int>(key.bytes.size());
    // A key a macro is playing is read again from the macro, in its place.
    if (key.fresh && c.macro_mode == MACRO_PLAY && c.macro_cursor >= values) {
        c.macro_cursor -= values;
        return;
    }
    // A macro being recorded gets the key when it is read again, not twice.
    if (key.fresh && c.macro_mode == MACRO_RECORD) {
        c.macro_cursor = std::max(0, c.macro_cursor - values);
        c.macro_end = c.macro_cursor;
    }
    read_as_typed(key.bytes);
}

CommandFunction bound_function(int key) {
    const KeyBinding* b = find_binding(key);
    if (!b || b->kind != BIND_COMMAND || !b->command) return nullptr;
    return b->command->function;
}

// The text a key just read brings with it.
std::string text_of_key(int key) { return key == KEY_PASTE ? core_state.paste_text : core_state.key_text; }

RecordedKey isearch_key(KeyRecord& record, LastKey& last) {
    if (record.replay >= 0) {
        if (record.replay < static_cast<int>(record.keys.size())) {
            last.fresh = false;
            return record.keys[static_cast<size_t>(record.replay++)];
        }
        record.replay = -1;
    }
    update_display(false);
    if (display_state.posflag) flag_mode_lines();
    if (record.keys.size() >= RECORD_MAX) {
        write_message("? command too long");
        return {prompt_state.isterm, {}};
    }
    last.bytes.clear();
    last.fresh = true;
    RecordedKey key{get_key(), {}};
    key.text = text_of_key(key.code);
    append_stream_values(last.bytes, key.code);
    if (key.code == prompt_state.isterm) return key;
    CommandFunction f = bound_function(key.code);
    if (f == cmd_ctlx_prefix || f == cmd_meta_prefix) {
        int second = get_key();
        append_stream_values(last.bytes, second);
        if (second == KEY_PASTE) {
            // A paste is text whatever came before it; its bytes are read already.
            key = {second, text_of_key(second)};
        } else {
            int low = second & 0xFF;
            if (low >= 'a' && low <= 'z') second = (second & ~0xFF) | (low - 'a' + 'A');
            key = {second | (f == cmd_ctlx_prefix ? KEY_CTLX : KEY_META), {}};
        }
    }
    record.keys.push_back(key);
    return key;
}

int isearch_scan(int direction) {
    build_skip_tables();
    const Pattern& p = direction == FORWARD ? search_state.plain_forward : search_state.plain_reverse;
    int status = scan_for_match(p, direction, direction == FORWARD, 1);
    if (status != TRUE) sound_bell();
    return status == TRUE ? TRUE : FALSE;
}

// The string has grown by `added` (one character, of one or more bytes).
int isearch_extend(std::string_view added, int direction) {
    Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    if (direction == FORWARD) {
        Cursor at{w->dot_line, w->dot_offset, 0};
        bool all = true;
        for (char wanted : added) {
            int here = cursor_forward(at, header);
            if (here == NO_CHAR || !chars_equal(here, static_cast<unsigned char>(wanted))) {
                all = false;
                break;
            }
        }
        if (all) {
            if (w->dot_line != at.line) w->flags |= WIN_MOVED;
            w->dot_line = at.line;
            w->dot_offset = at.offset;
            return TRUE;
        }
    } else {
        Cursor at{w->dot_line, w->dot_offset, 0};
        bool all = true;
        for (char wanted : search_state.search) {
            int here = cursor_forward(at, header);
            if (here == NO_CHAR || !chars_equal(here, static_cast<unsigned char>(wanted))) {
                all = false;
                break;
            }
        }
        if (all) return TRUE;
    }
    return isearch_scan(direction);
}

struct MouseMoveOff {
    MouseMoveOff() { terminal_state.mouse_move_enabled = false; }
    ~MouseMoveOff() { terminal_state.mouse_move_enabled = true; }
};

int isearch(int direction) {
    KeyRecord record;
    LastKey last;
    MouseMoveOff mouse_off;
    SearchState& s = search_state;
    Window* w = window_state.current_window;
    const int initial_direction = direction;
    const std::string saved_search = s.search;
    Line* const saved_line = w->dot_line;
    const int32_t saved_offset = w->dot_offset;
    free_magic_pattern();
    auto restore_cursor = [&] {
        w->dot_line = saved_line;
        w->dot_offset = saved_offset;
        w->flags |= WIN_MOVED;
    };
    const int row = terminal().rows;

    for (;;) {  // one pass; a deletion starts another that replays the record
        int column = 0;
        if (!macro_state.cmdline_active) column = show_search_prompt("ISearch: ", s.search, prompt_state.isterm);
        size_t typed = 0;
        int matching = TRUE;
        // Adds one character (its bytes) to the string and follows it; false when the
        // string grew too long.
        auto add_char = [&](std::string_view ch) {
            s.search.resize(typed);
            s.search += ch;
            typed += ch.size();
            if (typed >= STRING_LIMIT) {
                write_message("? Search string too long");
                s.search = saved_search;
                build_skip_tables();
                return false;
            }
            if (message_state.discmd) {
                move_physical_cursor(row, column);
                if (ch.size() > 1) column = echo_visible_text(ch, column, INT_MAX);
                else column += echo_visible_char(static_cast<unsigned char>(ch[0]));
            }
            if (matching == TRUE) matching = isearch_extend(ch, direction);
            else sound_bell();
            return true;
        };
        bool replay_pass = false;
        while (!replay_pass) {
            RecordedKey read = isearch_key(record, last);
            int key = read.code;
            int c = key_to_char(key);
            if (key == prompt_state.isterm) {
                build_skip_tables();
                return TRUE;
            }
            if (key == prompt_state.abort_key) {
                build_skip_tables();  // the string keeps what was typed
                restore_cursor();
                update_display(false);
                return FALSE;
            }
            bool quoted = false;
            if (key == prompt_state.quote_key) {
                read = isearch_key(record, last);
                key = read.code;
                c = key_to_char(key);
                quoted = true;
            }
            if (key == KEY_PASTE) {
                // Pasted text is searched for as if typed, character by character; its
                // line ends (CR LF, LF or CR) as line ends.
                if (!for_each_pasted_char(read.text, text_state.utf8, add_char)) return FALSE;
                continue;
            }
            if (!quoted && (key > 255 || key == 0) && c != '\t' && c != 13) {
                CommandFunction f = bound_function(key);
                bool forward = f == cmd_search_forward || f == cmd_hunt_forward || f == cmd_incremental_search;
                bool reverse = f == cmd_search_reverse || f == cmd_hunt_backward ||
                               f == cmd_reverse_incremental_search;
                if (forward || reverse) {
                    direction = forward ? FORWARD : REVERSE;
                    if (typed == 0) {
                        typed = s.search.size();
                        if (message_state.discmd) column = echo_visible_text(s.search, column, SHOWN_LIMIT);
                    }
                    matching = isearch_scan(direction);
                    continue;
                }
                if (f == cmd_delete_previous_character) {
                    std::vector<RecordedKey>& keys = record.keys;
                    if (keys.size() <= 1) return TRUE;
                    keys.resize(keys.size() - 2);
                    if (!keys.empty() && keys.back().code == prompt_state.quote_key) keys.pop_back();
                    restore_cursor();
                    direction = initial_direction;
                    s.search = saved_search;
                    build_skip_tables();
                    record.replay = 0;
                    replay_pass = true;
                    continue;
                }
                push_back_key(last);
                build_skip_tables();
                return TRUE;
            }
            // A character typed in UTF-8 mode comes whole; anything else is one byte.
            std::string one(1, static_cast<char>(c & 0xFF));
            if (!add_char(read.text.empty() ? std::string_view(one) : std::string_view(read.text))) return FALSE;
        }
    }
}

}  // namespace

int cmd_incremental_search(int, int) {
    int status = isearch(FORWARD);
    if (status == TRUE) erase_message();
    else write_message("[search failed]");
    return status;
}

int cmd_reverse_incremental_search(int, int) {
    cmd_backward_character(FALSE, 1);
    int status = isearch(REVERSE);
    if (status == TRUE) erase_message();
    else write_message("[search failed]");
    return status;
}
