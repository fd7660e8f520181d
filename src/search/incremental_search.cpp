// Incremental search: the cursor follows the match while the string is typed. A
// deletion replays the keys of the search from its start; any other command key
// ends the search and is then run as typed.
#include <array>
#include <string>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "core/command_core.h"
#include "core/key_input.h"
#include "core/keys.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/message.h"
#include "display/mouse.h"
#include "display/window.h"
#include "macro/command_line.h"
#include "macro/macro_state.h"
#include "prompts/prompt.h"
#include "search/buffer_cursor.h"
#include "search/search.h"
#include "text/buffer.h"

namespace {

constexpr int RECORD_MAX = 255;
constexpr int STRING_LIMIT = 128;  // a string this long is refused
constexpr int SHOWN_LIMIT = 64;

// The keys of one search: replayed from the start after a deletion.
struct KeyRecord {
    std::array<int, RECORD_MAX + 1> keys{};  // ended by a zero
    int count = 0;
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

// The one-shot source in front of the terminal's key input.
struct PushedBack {
    std::string bytes;
    size_t next = 0;
    int (*terminal_get_char)() = nullptr;
};
PushedBack pushed;

int pushed_get_char() {
    if (pushed.next < pushed.bytes.size()) {
        int c = static_cast<unsigned char>(pushed.bytes[pushed.next++]);
        if (pushed.next == pushed.bytes.size()) {
            // Used up: the terminal is the source again.
            terminal_driver.get_char = pushed.terminal_get_char;
            pushed = PushedBack{};
        }
        return c;
    }
    terminal_driver.get_char = pushed.terminal_get_char;
    int (*get)() = pushed.terminal_get_char;
    pushed = PushedBack{};
    return get();
}

void push_back_key(const LastKey& key) {
    if (pushed.terminal_get_char || key.bytes.empty()) return;  // one key at a time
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
    pushed.bytes = key.bytes;
    pushed.next = 0;
    pushed.terminal_get_char = terminal_driver.get_char;
    terminal_driver.get_char = pushed_get_char;
}

CommandFunction bound_function(int key) {
    const KeyBinding* b = find_binding(key);
    if (!b || b->kind != BIND_COMMAND || !b->command) return nullptr;
    return b->command->function;
}

int isearch_key(KeyRecord& record, LastKey& last) {
    if (record.replay >= 0) {
        int key = record.keys[record.replay];
        if (key != 0) {
            ++record.replay;
            last.fresh = false;
            return key;
        }
        record.replay = -1;
    }
    update_display(false);
    if (display_state.posflag) flag_mode_lines();
    if (record.count >= RECORD_MAX) {
        write_message("? command too long");
        return prompt_state.isterm;
    }
    last.bytes.clear();
    last.fresh = true;
    int key = get_key();
    append_stream_values(last.bytes, key);
    if (key == prompt_state.isterm) return key;
    CommandFunction f = bound_function(key);
    if (f == cmd_ctlx_prefix || f == cmd_meta_prefix) {
        int second = get_key();
        append_stream_values(last.bytes, second);
        int low = second & 0xFF;
        if (low >= 'a' && low <= 'z') second = (second & ~0xFF) | (low - 'a' + 'A');
        key = second | (f == cmd_ctlx_prefix ? KEY_CTLX : KEY_META);
    }
    record.keys[record.count++] = key;
    record.keys[record.count] = 0;
    return key;
}

int isearch_scan(int direction) {
    build_skip_tables();
    const Pattern& p = direction == FORWARD ? search_state.plain_forward : search_state.plain_reverse;
    int status = scan_for_match(p, direction, direction == FORWARD, 1);
    if (status != TRUE) sound_bell();
    return status == TRUE ? TRUE : FALSE;
}

int isearch_extend(int c, int direction) {
    Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    if (direction == FORWARD) {
        Cursor at{w->dot_line, w->dot_offset, 0};
        int here = cursor_forward(at, header);
        if (here != NO_CHAR && chars_equal(here, c)) {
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
        bool replay_pass = false;
        while (!replay_pass) {
            int key = isearch_key(record, last);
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
                key = isearch_key(record, last);
                c = key_to_char(key);
                quoted = true;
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
                    if (record.count <= 1) return TRUE;
                    record.count -= 2;
                    if (record.count > 0 && record.keys[record.count - 1] == prompt_state.quote_key) --record.count;
                    record.keys[record.count] = 0;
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
            s.search.resize(typed);
            s.search += static_cast<char>(c & 0xFF);
            ++typed;
            if (typed >= STRING_LIMIT) {
                write_message("? Search string too long");
                s.search = saved_search;
                build_skip_tables();
                return FALSE;
            }
            if (message_state.discmd) {
                move_physical_cursor(row, column);
                column += echo_visible_char(c);
            }
            if (matching == TRUE) matching = isearch_extend(c & 0xFF, direction);
            else sound_bell();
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
