/*
 * Turns key notation into a byte stream and plays it into the editor in this same process, with
 * the in-memory terminal as keyboard and screen. A session starts in run_session, which resets the
 * state, starts the editor and hands the unread bytes to type_bytes. When the script is used up,
 * an exception unwinds out of the editor loop. The global editor state stays as it was, so tests
 * can read the screen or text and then type more keys.
 */
#include "support/session.h"

#include <cstdlib>
#include <stdexcept>

#include "services/core/command_core.h"
#include "top/editor.h"
#include "services/core/editor_buffers.h"
#include "ground/keys.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/window.h"
#include "text/buffer.h"

namespace {

[[noreturn]] void end_session() { throw SessionEnd{}; }

// The carriage return goes only at the end, so lines ending in CR LF read like plain ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string token_bytes(std::string token) {
    if (token == "SPC") return " ";
    if (token == "ESC") return "\x1b";
    if (token == "RET") return "\r";
    if (token == "TAB") return "\t";
    if (token == "DEL") return "\x7f";
    if (token == "NUL") return key_code_to_bytes(KEY_CTRL | ' ');
    // Exactly two hex digits make one byte: \x1b gives 1 * 16 + 11 = 27.
    if (token.size() == 4 && token[0] == '\\' && token[1] == 'x') {
        int hi = hex_digit(token[2]), lo = hex_digit(token[3]);
        if (hi < 0 || lo < 0) throw std::runtime_error("bad raw byte " + token);
        return std::string(1, static_cast<char>(hi * 16 + lo));
    }
    int column = 0, row = 0;
    // The search starts at index 2, so the @ of a name like ^@ is not taken for the start of a
    // position.
    if (auto at = token.find('@', 2); at != std::string::npos && token.find("MS") != std::string::npos) {
        std::string pos = token.substr(at + 1);
        token.resize(at);
        auto comma = pos.find(',');
        if (comma == std::string::npos) throw std::runtime_error("bad mouse position " + pos);
        column = std::atoi(pos.substr(0, comma).c_str());
        row = std::atoi(pos.substr(comma + 1).c_str());
    }
    return key_code_to_bytes(parse_key_name(token), column, row);
}

}  // namespace

std::string key_code_to_bytes(int code, int mouse_column, int mouse_row) {
    std::string out;
    // The two prefix bits are cleared once written, so they do not appear again in the flags byte
    // taken from the code below.
    if (code & KEY_CTLX) {
        out += '\x18';
        code &= ~KEY_CTLX;
    }
    if (code & KEY_META) {
        out += '\x1b';
        code &= ~KEY_META;
    }
    int low = code & 0xFF;
    int flags = (code >> 8) & 0xFF;
    // Control with a space needs the event form: 0x20 ^ 0x40 would give 0x60, a plain backquote.
    bool event = (code & (KEY_SPEC | KEY_MOUSE | KEY_SHIFT | KEY_ALT)) ||
                 ((code & KEY_CTRL) && low == ' ');
    if (event) {
        out += '\0';
        out += static_cast<char>(flags);
        if (code & KEY_MOUSE) {
            // Column and row get one byte each, ahead of the key's low byte, so neither may exceed
            // 255.
            out += static_cast<char>(mouse_column);
            out += static_cast<char>(mouse_row);
        }
        out += static_cast<char>(low);
    } else if (code & KEY_CTRL) {
        // Flipping bit 0x40 makes the control character: X, 0x58, becomes 0x18.
        out += static_cast<char>(low ^ 0x40);
    } else {
        out += static_cast<char>(low);
    }
    return out;
}

std::string keys_to_bytes(std::string_view notation) {
    std::string out;
    while (!notation.empty()) {
        auto nl = notation.find('\n');
        std::string_view line = notation.substr(0, nl);
        notation = nl == std::string_view::npos ? std::string_view{} : notation.substr(nl + 1);
        std::string_view t = trim(line);
        if (t.empty() || t.front() == '#') continue;
        if (t.front() == '"') {
            auto last = t.rfind('"');
            // The last quote is also the first one, so the text was never closed.
            if (last == 0) throw std::runtime_error("unterminated text: " + std::string(line));
            out += t.substr(1, last - 1);
            continue;
        }
        while (!t.empty()) {
            auto sp = t.find_first_of(" \t");
            out += token_bytes(std::string(t.substr(0, sp)));
            t = sp == std::string_view::npos ? std::string_view{} : trim(t.substr(sp));
        }
    }
    return out;
}

// Replaces the script and reads it from its start. The exit status is set only if the editor loop
// returns; when the keys run out it stays 0 and script_ran_out tells the difference.
SessionResult type_bytes(const std::string& bytes) {
    memory_terminal.script = bytes;
    memory_terminal.script_pos = 0;
    memory_terminal.extra_reads = 0;
    memory_terminal.on_script_end = end_session;
    SessionResult r;
    r.started = true;
    // An exit requested by an earlier run must not carry over into this one.
    core_state.exit_requested = false;
    try {
        r.exit_status = editor_run();
    } catch (const SessionEnd&) {
        r.script_ran_out = true;
    }
    return r;
}

SessionResult type_keys(std::string_view notation) { return type_bytes(keys_to_bytes(notation)); }

void count_script_as_type_ahead() {
    // The script is looked at on each call, so this also holds for scripts set later.
    terminal().type_ahead = [] { return memory_terminal.script_pos < memory_terminal.script.size(); };
}

SessionResult run_session(const SessionOptions& options) {
    editor_reset_state();
    memory_terminal_install(options.rows, options.columns);
    memory_terminal.on_script_end = end_session;
    if (options.keys_typed_ahead) count_script_as_type_ahead();
    std::vector<std::string> args;
    args.push_back("ozmin");
    for (const auto& a : options.args) args.push_back(a);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change or grow until start-up
    // has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    SessionResult r;
    // Start-up may already read keys, so the script is in place before it.
    memory_terminal.script = options.key_bytes;
    try {
        r.started = editor_start(static_cast<int>(args.size()), argv.data());
    } catch (const SessionEnd&) {
        r.started = true;
        r.script_ran_out = true;
        return r;
    }
    if (!r.started) {
        r.exit_status = core_state.exit_value;
        return r;
    }
    if (options.after_start) options.after_start();
    // Bytes read during start-up are not typed twice: if it took 3 of 10, the other 7 become the
    // new script.
    SessionResult t = type_bytes(options.key_bytes.substr(memory_terminal.script_pos));
    t.started = true;
    return t;
}

// UTF-8 mode screens read as UTF-8; byte mode screens byte for byte.
std::string screen_row(int row) {
    return text_state.utf8 ? memory_terminal_text_row(row) : memory_terminal_row(row);
}
std::string message_line() { return screen_row(memory_terminal.rows - 1); }

std::string current_text() { return buffer_text(text_state.current_buffer); }

void set_current_text(std::string_view text) {
    Buffer* b = text_state.current_buffer;
    Window* w = window_state.current_window;
    int flags = b->flags;
    b->flags &= ~BF_CHANGED;
    clear_buffer(b);
    while (!text.empty()) {
        // A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
        auto nl = text.find('\n');
        (void)append_line(b, text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    b->flags = flags & ~BF_CHANGED;
    // Each window on this buffer still refers to the old lines, so its dot, top line and marks are
    // all set anew.
    for_each_window([&](Window* win) {
        if (win->buffer != b) return;
        win->dot_line = b->header_line->next;
        win->dot_offset = 0;
        win->top_line = b->header_line->next;
        win->mark_line.fill(nullptr);
        win->flags |= WIN_REDRAW | WIN_MODELINE;
    });
    (void)w;
}

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}
