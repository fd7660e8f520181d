// The editor loop: redraw, read one key, collect a numeric argument, run the key.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "commands/editing_commands.h"
#include "commands/indentation.h"
#include "services/core/command_core.h"
#include "top/editor.h"
#include "services/core/hooks.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/extras/abbreviations.h"
#include "commands/files/file_commands.h"
#include "top/macro/interpreter.h"
#include "services/macro/macro_state.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// The text primitives refuse to change a VIEW buffer with a message only: the bell
// for each refusal is rung here, once the command returns.
void ring_for_view_refusals() {
    for (; text_state.view_refusals > 0; --text_state.view_refusals) sound_bell();
}

bool type_ahead_waiting() { return terminal().type_ahead(); }

// The text primitives keep every position but the dot they edit at on a character
// boundary; a command may leave that dot inside a character its edit formed (UTF-8
// mode): once it is done, the dot moves to the character's start.
void keep_dots_on_boundaries() {
    if (!text_state.utf8) return;
    for (Window* w = window_list(); w; w = w->next)
        if (w->dot_line)
            w->dot_offset = static_cast<int32_t>(
                char_start(w->dot_line->view(), static_cast<size_t>(std::max(w->dot_offset, 0)), true));
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// n * 10 + digit, or n unchanged when that leaves the 32-bit range.
int append_digit(int n, int c) {
    int64_t next = static_cast<int64_t>(n) * 10 + (c - '0');
    return next > INT_MAX ? n : static_cast<int>(next);
}

// ESC 5 x, ESC - x: digits after the meta prefix when M-digit is unbound.
int collect_meta_digits(int code, int& n) {
    n = 0;
    int sign = 1;
    int c = code & ~KEY_META;
    while (is_digit(c) || c == '-') {
        if (c == '-') {
            if (sign == -1 || n != 0) break;
            sign = -1;
        } else {
            n = append_digit(n, c);
        }
        if (n == 0 && sign == -1) write_message("Arg:");
        else write_message("Arg: %d", n * sign);
        c = get_key();
    }
    n *= sign;
    return c;
}

// ^U: 4, ^U ^U: 16, ^U 1 2: 12, ^U -: -1, ^U - 3: -3.
int collect_universal_argument(int& n) {
    enum class Sign { none, plus, minus } state = Sign::none;
    n = 4;
    write_message("Arg: 4");
    int c;
    while (true) {
        c = get_key();
        if (c == core_state.universal_key) {
            int64_t times_four = static_cast<int64_t>(n) * 4;
            n = (times_four > INT_MAX || times_four < INT_MIN) ? 1 : static_cast<int>(times_four);
        } else if (c == '-') {
            if (state != Sign::none) break;
            n = 0;
            state = Sign::minus;
        } else if (is_digit(c)) {
            if (state == Sign::none) {
                n = 0;
                state = Sign::plus;
            }
            n = append_digit(n, c);
        } else {
            break;
        }
        if (state != Sign::minus) write_message("Arg: %d", n);
        else write_message("Arg: %d", n != 0 ? -n : -1);
    }
    if (state == Sign::minus) n = -(n != 0 ? n : 1);
    return c;
}

bool is_prefix_binding(const KeyBinding& b) {
    if (b.kind != BIND_COMMAND || !b.command) return false;
    return b.command->function == cmd_meta_prefix || b.command->function == cmd_ctlx_prefix;
}

// The last line of defence: a C++ exception (memory running out inside a standard
// container) ends the command, never the editor. The primitives leave text, positions
// and undo records consistent at every step, so what a half-done command changed
// stays undoable; only command-wide state is put right here.
template <typename F> int run_guarded(F run) {
    try {
        return run();
    } catch (const std::exception& e) {
        text_state.undo_suspended = false;  // a string insertion or an undo broke off
        core_state.this_flag = core_state.last_flag = 0;
        if (core_state.macro_mode == MACRO_PLAY) core_state.macro_mode = MACRO_STOP;
        if (terminal().open_keyboard) terminal().open_keyboard();  // a file read hands it back
        try {
            if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
                force_message("%Out of memory");
            else
                write_message("%%Command failed: %s", std::string_view(e.what()));
        } catch (const std::exception&) {
            // Not even the message could be made; the state is right all the same.
        }
        return FALSE;
    }
}

}  // namespace

int execute_binding(const KeyBinding& binding, int f, int n) {
    if (binding.kind == BIND_COMMAND) {
        if (!binding.command) return TRUE;
        record_undo(UNDO_CMND, 0, nullptr);
        int status = run_command(*binding.command, f, n);
        ring_for_view_refusals();
        keep_dots_on_boundaries();
        return status;
    }
    if (binding.kind == BIND_PROCEDURE) {
        // n is a repetition count: zero or a negative count runs nothing.
        for (int i = 0; i < n; ++i) {
            int status = execute_procedure_buffer(binding.procedure);
            if (status != TRUE) return status;
        }
    }
    return TRUE;
}

namespace {

// The member of hook_state that `hook` is, and its variable's name; none for a
// binding held elsewhere.
KeyBinding* hook_member(const KeyBinding& hook, std::string_view& name) {
    HookState& h = hook_state;
    const std::pair<KeyBinding*, std::string_view> members[] = {
        {&h.bufhook, "$bufhook"},   {&h.cmdhook, "$cmdhook"},   {&h.exbhook, "$exbhook"},
        {&h.exithook, "$exithook"}, {&h.readhook, "$readhook"}, {&h.wraphook, "$wraphook"},
        {&h.writehook, "$writehook"},
    };
    for (const auto& [member, member_name] : members) {
        if (member != &hook) continue;
        name = member_name;
        return member;
    }
    return nullptr;
}

}  // namespace

int run_hook(const KeyBinding& hook) {
    const KeyBinding ran = hook;
    int status = execute_binding(hook, FALSE, 1);
    std::string_view name;
    KeyBinding* member = status == TRUE || ran.kind != BIND_PROCEDURE ? nullptr : hook_member(hook, name);
    // Left on when the procedure set the hook anew itself.
    if (!member || member->kind != BIND_PROCEDURE || member->procedure != ran.procedure) return status;
    member->kind = BIND_NONE;
    member->procedure = nullptr;
    std::string notice = "[Hook " + std::string(name) + " failed and is turned off]";
    if (core_state.pause_pending) hook_state.turned_off_notice = std::move(notice);
    else force_message(notice);
    return status;
}

int execute_key(int code, int f, int n) {
    CoreState& s = core_state;
    // A paste is text, whatever prefix or argument came before it.
    if ((code & ~(KEY_META | KEY_CTLX)) == KEY_PASTE) {
        int status = insert_paste();
        keep_dots_on_boundaries();
        return status;
    }
    if (const KeyBinding* row = find_binding(code)) {
        // A copy: the command may rebind keys while it runs.
        KeyBinding binding = *row;
        abbrev_expand();
        if (is_prefix_binding(binding)) return execute_binding(binding, f, n);
        s.this_flag = 0;
        int status = execute_binding(binding, f, n);
        s.last_flag = s.this_flag;
        return status;
    }
    abbrev_typed_key(code);
    Buffer* buffer = text_state.current_buffer;
    if (code == ' ' && (buffer->modes & MD_WRAP) && word_state.fillcol > 0 && n >= 0 &&
        current_column() > word_state.fillcol && !in_view_mode())
        run_hook(hook_state.wraphook);
    if (code < 0x20 || code > 0xFF) {
        sound_bell();
        write_message("[Key not bound]");
        s.last_flag = 0;
        return FALSE;
    }
    if (n <= 0) {
        s.last_flag = 0;
        return n == 0 ? TRUE : FALSE;
    }
    s.this_flag = 0;
    int status = self_insert(code, n);
    ring_for_view_refusals();
    abbrev_after_insert();
    keep_dots_on_boundaries();
    buffer = text_state.current_buffer;
    if ((code == ')' || code == ']' || code == '}') && (buffer->modes & MD_CMODE)) flash_matching_fence(code);
    if (buffer->modes & MD_ASAVE) {
        // Counted down without passing below 0: $acount may hold any number.
        if (s.acount <= 1) {
            cmd_update_screen(FALSE, 1);
            // Never a question in the middle of typing: a buffer without a file
            // gets "No file name", as before.
            save_buffer(buffer);
            s.acount = s.asave;
        } else {
            --s.acount;
        }
    }
    s.last_flag = s.this_flag;
    return status;
}

int editor_loop() {
    CoreState& s = core_state;
    s.last_flag = 0;
    while (true) {
        if (s.pause_pending) {
            // The macro error report stays in view in front of the request.
            std::string report = macro_state.last_report;
            force_message(report.empty() ? std::string("--- Press any key to Continue ---")
                                         : report + " --- Press any key to Continue ---");
            read_key();
            display_state.screen_garbled = true;
            update_display(false);
            force_erase_message();
            s.pause_pending = false;
            macro_state.last_report.clear();
            if (!hook_state.turned_off_notice.empty()) {
                force_message(hook_state.turned_off_notice);
                hook_state.turned_off_notice.clear();
            }
        }
        if (s.exit_requested) return s.exit_value;
        int last = s.last_flag;
        run_guarded([&] { return run_hook(hook_state.cmdhook); });
        s.last_flag = last;
        // The hook failed and is off now: its report waits for a key before a key is
        // read for a command, so the keys that follow all reach their commands.
        if (s.pause_pending && hook_state.cmdhook.kind == BIND_NONE) continue;
        if (display_state.timeflag && !type_ahead_waiting() && time_text() != display_state.time_shown)
            flag_mode_lines();
        if (display_state.posflag && !type_ahead_waiting()) flag_mode_lines();
        update_display(false);
        message_state.discmd = true;
        message_state.disinp = true;
        int code = get_key();
        if (message_state.message_present) {
            erase_message();
            update_display(false);
        }
        int f = FALSE, n = 1;
        if (s.pending_prefix != 0) {
            int low = code & 0xFF;
            if (is_lower(low)) code = (code & ~0xFF) | to_upper(low);
            code |= s.pending_prefix;
            f = s.pending_f;
            n = s.pending_n;
            s.pending_prefix = 0;
        }
        if ((code & KEY_META) && !find_binding(code)) {
            int rest = code & ~KEY_META;
            if (is_digit(rest) || rest == '-') {
                f = TRUE;
                code = collect_meta_digits(code, n);
            }
        }
        if (code == s.universal_key) {
            f = TRUE;
            code = collect_universal_argument(n);
        }
        run_guarded([&] { return execute_key(code, f, n); });
    }
}
