// replace-string and query-replace-string: one loop over the matches after dot,
// asking before each replacement in query mode.
#include <climits>
#include <new>

#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/prompts/prompt.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// Reads a search text and a replacement, then walks forward from dot and replaces matches until
// none is left, the argument's count is used up or the user stops. Each pass of replace_loop scans
// for one match, asks about it in query mode and lets replace_at_dot change the text at dot. The
// helpers draw the prompt, sort the answers and take back one replacement. All of them work
// through search_state and the current window's dot, so a pass must keep its order: scan, ask,
// replace, then save what an undo needs.
constexpr int MATCH_SHOWN_LIMIT = 64;
constexpr int REPLACEMENT_SHOWN_LIMIT = 120;
constexpr std::string_view HELP_TEXT =
    "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ";

bool magic_mode() {
    const Buffer* b = text_state.current_buffer;
    return b && (b->modes & MD_MAGIC);
}

void put_text(std::string_view text) {
    for (char c : text) message_put_char(static_cast<unsigned char>(c));
}

// The replacement as it will be inserted for the current match.
std::string replacement_text() {
    const SearchState& s = search_state;
    // Follows the same rules as replace_at_dot, so the two must be changed together, or the prompt
    // shows something other than what goes in. With the replacement "[&]" and the match "ab" this
    // gives "[ab]".
    if (!(s.replace_magical && magic_mode())) return s.replace;
    std::string out;
    for (const PatternElement& e : s.replace_elements) {
        if (e.kind == PAT_END) break;
        if (e.kind == PAT_LITERAL) out += e.text;
        else if (e.kind == PAT_MATCH_TEXT) out += s.match;
        else if (e.kind == PAT_GROUP_TEXT && e.value >= 1 && e.value <= MAX_GROUPS) out += s.group_text[e.value];
    }
    return out;
}

void show_replace_prompt() {
    if (!message_state.discmd) return;
    write_message("Replace '");
    int row = terminal().rows;
    int column = echo_visible_text(search_state.match, message_state.column, MATCH_SHOWN_LIMIT);
    move_physical_cursor(row, column);
    put_text("' with '");
    column = echo_visible_text(replacement_text(), message_state.column, REPLACEMENT_SHOWN_LIMIT);
    move_physical_cursor(row, column);
    put_text("'? ");
    terminal().flush();
}

void show_help() {
    if (!message_state.discmd) return;
    write_message("%s", HELP_TEXT);
    terminal().flush();
}

bool is_abort_answer(int key) {
    return key == (KEY_CTRL | 'G') || key == prompt_state.abort_key;
}

// The answer's letter, or 0 for a special key.
int answer_of(int key) {
    if (key & (KEY_SPEC | KEY_MOUSE | KEY_META | KEY_CTLX | KEY_ALT)) return 0;
    // Control keys give 0 as well, so that ^Y or ^N is not taken for the plain letter.
    if (key & KEY_CTRL) return 0;
    return key & 0xFF;
}

// Where the command started, as a line number and offset: every replacement lies at
// or after it, so the text before it, and so its number, never changes.
struct StartPosition {
    int32_t line_number = 0;
    int32_t offset = 0;
};

void return_to(const StartPosition& start) {
    Buffer* b = text_state.current_buffer;
    Window* w = window_state.current_window;
    Line* l = b->header_line->next;
    for (int32_t k = 1; k < start.line_number && l != b->header_line; ++k) l = l->next;
    w->dot_line = l;
    w->dot_offset = std::min<int32_t>(start.offset, l->used);
    w->flags |= WIN_MOVED;
}

// Holds a single step. Each query replacement that may be followed by another question overwrites
// it, and an undo clears valid, so a second "u" in a row only rings the bell.
struct LastReplacement {
    bool valid = false;
    Line* line = nullptr;  // just after the inserted text
    int32_t offset = 0;
    int64_t match_length = 0;
};

// Lives as long as the loop's function, so every return from there, aborts included, switches
// mouse moves on again.
struct MouseMoveOff {
    MouseMoveOff() { terminal_state.mouse_move_enabled = false; }
    ~MouseMoveOff() { terminal_state.mouse_move_enabled = true; }
};

int undo_last_replacement(LastReplacement& last, long& replacements) {
    SearchState& s = search_state;
    Window* w = window_state.current_window;
    // Dot may have moved past skipped matches since, so it first goes back to the end of the
    // inserted text. Example: "abc" was replaced by "xy". Dot moves back 2, "xy" is deleted, "abc"
    // is inserted, and dot moves back 3 to the "a", where the next scan finds the match again.
    w->dot_line = last.line;
    w->dot_offset = last.offset;
    w->flags |= WIN_MOVED;
    last.valid = false;
    int status = cmd_backward_character(TRUE, static_cast<int>(std::min<int64_t>(s.inserted_length, INT_MAX)));
    if (status != TRUE) return status;
    std::string old = s.undo_text;
    // The last argument is false so that the old text goes in as it was; with true the replacement
    // pattern could be inserted once more instead.
    status = replace_at_dot(s.inserted_length, old, false);
    if (status != TRUE) return status;
    --replacements;
    status = cmd_backward_character(TRUE, static_cast<int>(std::min<int64_t>(static_cast<int64_t>(old.size()), INT_MAX)));
    if (status != TRUE) return status;
    s.match_line = w->dot_line;
    s.match_offset = w->dot_offset;
    s.match_length = last.match_length;
    return TRUE;
}

int replace_loop(bool query, int f, int n) {
    if (in_view_mode()) return refuse_in_view_mode();
    if (f && n < 0) return FALSE;
    SearchState& s = search_state;
    int status = read_pattern(query ? "Query replace " : "Replace ", s.search, true);
    if (status != TRUE) return status;
    status = read_pattern("with ", s.replace, false);
    // FALSE means an empty replacement, which is allowed, so only ABORT ends the command here. The
    // search text above may not be empty.
    if (status == ABORT) return status;

    Buffer* b = text_state.current_buffer;
    Window* w = window_state.current_window;
    StartPosition start{line_number(b, w->dot_line), w->dot_offset};
    long matches = 0, replacements = 0;
    // Past a match that took the buffer's last line end only that line end is left,
    // and it is found again however it was replaced: the end of the buffer ends the loop.
    bool reached_end = false;
    LastReplacement last;
    MouseMoveOff mouse_off;

    for (;;) {
        // The limit counts matches, not replacements: with n = 3 and the answers y, n, y the loop
        // ends after 2 substitutions.
        if (f && matches >= n) break;
        if (reached_end) break;
        if (query) record_undo(UNDO_CMND, 0, nullptr);
        // With at_end false a forward scan leaves dot on the start of the match, where the line
        // end check and replace_at_dot need it.
        status = scan_for_match(active_pattern(FORWARD), FORWARD, false, 1);
        if (status == ABORT) return ABORT;
        if (status != TRUE) break;
        ++matches;
        // Measured from dot before the text changes. It stays set after the answer "n", so
        // skipping such a match ends the loop too.
        reached_end = span_takes_last_line_end(s.match_length);

        int answer = 'y';
        if (query) {
            show_replace_prompt();
            if (display_state.posflag) flag_mode_lines();
            update_display(true);
            int key = get_key();
            erase_message();
            bool moved_on = false;
            for (;;) {
                answer = answer_of(key);
                // Tested before the letters, because ^G has the answer 0 and would otherwise fall
                // through to the help.
                if (is_abort_answer(key)) {
                    write_message("Aborted!");
                    return FALSE;
                }
                if (answer == 'y' || answer == 'Y' || answer == ' ' || answer == 'l' || answer == 'L') break;
                if (answer == '!') {
                    // From here on the rules of the plain command hold, so replacing an empty
                    // match, even this one, ends the command.
                    query = false;
                    break;
                }
                if (answer == 'n' || answer == 'N') {
                    // Without this step the next scan would find the same match again. With "aa"
                    // in "aaaa", a no at offset 0 leads to the match at offset 1.
                    movement_forward_char();
                    moved_on = true;
                    break;
                }
                if (answer == 'u' || answer == 'U') {
                    if (last.valid) {
                        status = undo_last_replacement(last, replacements);
                        if (status != TRUE) return status;
                        reached_end = false;  // the restored match is visited anew
                        moved_on = true;
                        break;
                    }
                    sound_bell();
                    show_replace_prompt();
                    update_display(true);
                    key = get_key();
                    erase_message();
                    continue;
                }
                if (answer == '.') {
                    // ^G leaves dot at the current match, while this answer takes it back to the
                    // start. Replacements already made stay in both cases.
                    return_to(start);
                    write_message("Aborted!");
                    return FALSE;
                }
                if (answer != '?') sound_bell();
                show_help();
                key = get_key();
            }
            // After an undo the restored match is found again and asked about anew.
            if (moved_on) continue;
        }

        int64_t length = s.match_length;
        status = replace_at_dot(length, s.replace, s.replace_magical);
        if (status != TRUE) return status;
        ++replacements;
        if (query) {
            if (answer == 'l' || answer == 'L') break;
            if (length == 0) {
                // An empty match is found again right after its own replacement ("$"
                // after the ";" put there): marked at dot, the scan passes over it once.
                w->mark_line[10] = w->mark_line[11] = w->dot_line;
                w->mark_offset[10] = w->mark_offset[11] = w->dot_offset;
            }
            last = LastReplacement{true, w->dot_line, w->dot_offset, length};
            try {
                // Copied now, because the next scan overwrites s.match while a later "u" still
                // needs this text.
                s.undo_text = s.match;
            } catch (const std::bad_alloc&) {
                write_message("%%Out of memory");
                return ABORT;
            }
        } else if (length == 0) {
            // No question can stop the loop here, and a pattern like "$" could match again after
            // each insertion, so one empty match is the last.
            write_message("Empty string replaced, stopping.");
            return FALSE;
        }
        if (replacements % INTERRUPT_STEPS == 0 && keyboard_interrupted()) return cmd_abort_command(FALSE, 1);
    }
    write_message("%D substitutions", replacements);
    return TRUE;
}

}  // namespace

int cmd_replace_string(int f, int n) { return replace_loop(false, f, n); }

int cmd_query_replace_string(int f, int n) { return replace_loop(true, f, n); }
