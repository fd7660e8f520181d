// The command table: every command's row (name, function, flags) in ascending byte
// order so that lookup by name is a binary search, and the one place rows are run.
#include <algorithm>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "core/bindings.h"
#include "core/buffer_commands.h"
#include "core/command_core.h"
#include "core/exit_commands.h"
#include "display/display.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "files/file_commands.h"
#include "files/file_io.h"
#include "macro/functions.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/undo.h"

// Rows with NOT_BUILT have no function yet; building a command means writing it and
// naming it in its row. Three functions carry two names each (execute-procedure/run,
// execute-file/source, print/write-message): the later row names the earlier in
// alias_of, and the earlier one is the name reported for a key.
constexpr std::array<CommandEntry, command_count> command_table = {{
    {"abort-command", cmd_abort_command},
    {"add-abbrev", NOT_BUILT},
    {"add-global-mode", cmd_add_global_mode},
    {"add-mode", cmd_add_mode},
    {"append-file", cmd_append_file, CMD_RESTRICTED},
    {"apropos", cmd_apropos},
    {"back-from-tag-word", NOT_BUILT},
    {"backward-character", cmd_backward_character},
    {"begin-macro", cmd_begin_macro},
    {"beginning-of-file", cmd_beginning_of_file},
    {"beginning-of-line", cmd_beginning_of_line},
    {"bind-to-key", cmd_bind_to_key},
    {"buffer-position", cmd_buffer_position},
    {"case-region-lower", NOT_BUILT},
    {"case-region-upper", NOT_BUILT},
    {"case-word-capitalize", NOT_BUILT},
    {"case-word-lower", NOT_BUILT},
    {"case-word-upper", NOT_BUILT},
    {"change-file-name", cmd_change_file_name, CMD_RESTRICTED},
    {"change-screen-column", cmd_change_screen_column},
    {"change-screen-row", cmd_change_screen_row},
    {"change-screen-size", cmd_change_screen_size},
    {"change-screen-width", cmd_change_screen_width},
    {"clear-and-redraw", cmd_clear_and_redraw},
    {"clear-message-line", cmd_clear_message_line},
    {"copy-region", NOT_BUILT},
    {"count-words", NOT_BUILT},
    {"ctlx-prefix", cmd_ctlx_prefix},
    {"cycle-ring", cmd_cycle_ring},
    {"cycle-screens", NOT_BUILT},
    {"define-abbrevs", NOT_BUILT},
    {"delete-abbrev", NOT_BUILT},
    {"delete-blank-lines", cmd_delete_blank_lines},
    {"delete-buffer", cmd_delete_buffer},
    {"delete-global-mode", cmd_delete_global_mode},
    {"delete-kill-ring", cmd_delete_kill_ring},
    {"delete-mode", cmd_delete_mode},
    {"delete-next-character", cmd_delete_next_character},
    {"delete-next-word", NOT_BUILT},
    {"delete-other-windows", cmd_delete_other_windows},
    {"delete-previous-character", cmd_delete_previous_character},
    {"delete-previous-word", NOT_BUILT},
    {"delete-screen", NOT_BUILT},
    {"delete-undos", cmd_delete_undos},
    {"delete-window", cmd_delete_window},
    {"describe-abbrevs", NOT_BUILT},
    {"describe-bindings", cmd_describe_bindings},
    {"describe-functions", cmd_describe_functions},
    {"describe-key", cmd_describe_key},
    {"describe-variables", NOT_BUILT},
    {"detab-region", NOT_BUILT},
    {"display", NOT_BUILT},
    {"end-macro", cmd_end_macro},
    {"end-of-file", cmd_end_of_file},
    {"end-of-line", cmd_end_of_line},
    {"end-of-word", NOT_BUILT},
    {"entab-region", NOT_BUILT},
    {"exchange-point-and-mark", cmd_exchange_point_and_mark},
    {"execute-buffer", NOT_BUILT},
    {"execute-command-line", NOT_BUILT},
    {"execute-file", NOT_BUILT},
    {"execute-macro", cmd_execute_macro},
    {"execute-named-command", NOT_BUILT},
    {"execute-procedure", NOT_BUILT},
    {"execute-program", NOT_BUILT},
    {"exit-ozmin", cmd_exit_ozmin},
    {"fill-paragraph", NOT_BUILT},
    {"filter-buffer", NOT_BUILT},
    {"find-file", cmd_find_file, CMD_RESTRICTED},
    {"find-screen", NOT_BUILT},
    {"forward-character", cmd_forward_character},
    {"global", NOT_BUILT},
    {"goto-line", cmd_goto_line},
    {"goto-mark", cmd_goto_mark},
    {"goto-matching-fence", NOT_BUILT},
    {"grow-window", cmd_grow_window},
    {"handle-tab", NOT_BUILT},
    {"help", cmd_help},
    {"hunt-backward", NOT_BUILT},
    {"hunt-forward", NOT_BUILT},
    {"i-shell", NOT_BUILT},
    {"incremental-search", NOT_BUILT},
    {"indent-region", NOT_BUILT},
    {"insert-abbrevs", NOT_BUILT},
    {"insert-file", cmd_insert_file, CMD_RESTRICTED},
    {"insert-space", cmd_insert_space},
    {"insert-string", cmd_insert_string},
    {"kill-abbrevs", NOT_BUILT},
    {"kill-paragraph", NOT_BUILT},
    {"kill-region", NOT_BUILT},
    {"kill-to-end-of-line", cmd_kill_to_end_of_line},
    {"list-buffers", cmd_list_buffers},
    {"list-screens", NOT_BUILT},
    {"list-undos", cmd_list_undos},
    {"local", NOT_BUILT},
    {"macro-to-key", cmd_macro_to_key},
    {"meta-prefix", cmd_meta_prefix},
    {"mouse-move", NOT_BUILT},
    {"mouse-move-down", NOT_BUILT},
    {"mouse-move-up", NOT_BUILT},
    {"mouse-region-down", NOT_BUILT},
    {"mouse-region-up", NOT_BUILT},
    {"mouse-resize-screen", NOT_BUILT},
    {"move-window-down", cmd_move_window_down},
    {"move-window-up", cmd_move_window_up},
    {"name-buffer", cmd_name_buffer},
    {"narrow-to-region", NOT_BUILT},
    {"newline", cmd_newline},
    {"newline-and-indent", NOT_BUILT},
    {"next-buffer", cmd_next_buffer},
    {"next-line", cmd_next_line},
    {"next-page", cmd_next_page},
    {"next-paragraph", cmd_next_paragraph},
    {"next-window", cmd_next_window},
    {"next-word", NOT_BUILT},
    {"nop", cmd_nop},
    {"open-line", cmd_open_line},
    {"overwrite-string", cmd_overwrite_string},
    {"pipe-command", NOT_BUILT},
    {"pop-buffer", cmd_pop_buffer},
    {"previous-line", cmd_previous_line},
    {"previous-page", cmd_previous_page},
    {"previous-paragraph", cmd_previous_paragraph},
    {"previous-window", cmd_previous_window},
    {"previous-word", NOT_BUILT},
    {"print", cmd_write_message},
    {"query-replace-string", NOT_BUILT},
    {"quick-exit", cmd_quick_exit},
    {"quote-character", cmd_quote_character},
    {"re-tag-word", NOT_BUILT},
    {"read-file", cmd_read_file, CMD_RESTRICTED},
    {"redraw-display", cmd_redraw_display},
    {"remove-mark", cmd_remove_mark},
    {"rename-screen", NOT_BUILT},
    {"replace-string", NOT_BUILT},
    {"resize-window", cmd_resize_window},
    {"restore-window", cmd_restore_window},
    {"reverse-incremental-search", NOT_BUILT},
    {"run", NOT_BUILT, 0, "execute-procedure"},
    {"save-file", cmd_save_file},
    {"save-window", cmd_save_window},
    {"scroll-next-down", cmd_scroll_next_down},
    {"scroll-next-up", cmd_scroll_next_up},
    {"search-forward", NOT_BUILT},
    {"search-reverse", NOT_BUILT},
    {"select-buffer", cmd_select_buffer},
    {"set", NOT_BUILT},
    {"set-encryption-key", cmd_set_encryption_key},
    {"set-mark", cmd_set_mark},
    {"shell-command", NOT_BUILT},
    {"show-files", cmd_show_files},
    {"shrink-window", cmd_shrink_window},
    {"source", NOT_BUILT, 0, "execute-file"},
    {"split-current-window", cmd_split_current_window},
    {"store-procedure", NOT_BUILT},
    {"tag-word", NOT_BUILT},
    {"transpose-characters", cmd_transpose_characters},
    {"trim-region", NOT_BUILT},
    {"unbind-key", cmd_unbind_key},
    {"undent-region", NOT_BUILT},
    {"undo", cmd_undo},
    {"universal-argument", cmd_universal_argument},
    {"unmark-buffer", cmd_unmark_buffer},
    {"update-screen", cmd_update_screen},
    {"view-file", cmd_view_file, CMD_RESTRICTED},
    {"widen-from-region", NOT_BUILT},
    {"wrap-word", NOT_BUILT},
    {"write-file", cmd_write_file, CMD_RESTRICTED},
    {"write-message", cmd_write_message, 0, "print"},
    {"yank", cmd_yank},
    {"yank-pop", cmd_yank_pop},
}};

namespace {

// Lookup by name is a binary search, so the names must ascend strictly.
constexpr bool names_ascend() {
    // Each name is compared with the one before it, so a pass over neighbours proves the whole
    // order. The order is by byte value: '-' sorts below the letters, which puts "begin-macro"
    // before "beginning-of-file", and a name sorts before its own extensions, as "newline" does
    // before "newline-and-indent". Because the test is strict, a repeated name fails as well as a
    // misplaced one.
    for (size_t i = 1; i < command_table.size(); ++i)
        if (!(command_table[i - 1].name < command_table[i].name)) return false;
    return true;
}
// Checked at compile time because a misplaced row would give no error at run time: the binary
// search would just step past it and report the command as unknown. A command_count larger than
// the number of rows written fails here too, since the rows left over have empty names, which sort
// below "yank-pop".
static_assert(names_ascend(), "command_table must be sorted by name, without repeats");

// A linear search usable in constant expressions, which find_command is not. It doesn't depend on
// the sort order, so the alias check gives a true answer even while a row is out of place.
constexpr const CommandEntry* row_named(std::string_view name) {
    for (const CommandEntry& row : command_table)
        if (row.name == name) return &row;
    return nullptr;
}

// alias_of leads from a later row to an earlier one that is no alias itself, with the
// same checks. That the two share their function, and that no other rows do, is a
// unit test: function addresses are no constants once UBSan checks for null.
constexpr bool aliases_lead_back() {
    for (const CommandEntry& row : command_table) {
        // An empty alias_of marks a row that stands for itself; there is nothing to follow.
        if (row.alias_of.empty()) continue;
        const CommandEntry* first = row_named(row.alias_of);
        // Four ways to fail: the name has no row, the row is this one or a later one, it is itself
        // an alias, or the flags differ. The pointer comparison is valid because both rows lie in
        // the same array. For "run" the target is "execute-procedure", which comes earlier, has no
        // alias_of and has the same flags, so the row passes.
        if (!first || first >= &row || !first->alias_of.empty() || first->flags != row.flags)
            return false;
    }
    return true;
}
// Two callers rely on this. command_primary follows alias_of just once, which is enough because
// chains are ruled out, and run_command tests the flags of the row it is given, so equal flags
// make a restriction hold under both names.
static_assert(aliases_lead_back(), "alias_of must name an earlier row with the same flags");

// Must stay above the length of the longest command name; a shorter limit would cut a full name
// before the comparison and make its row impossible to find.
constexpr size_t NAME_COMPARE_MAX = 128;

}  // namespace

// Returns the row whose name matches exactly, or null. Prefixes and other letter cases don't
// match: "next" and "Undo" both give null. The pointer leads into the constant table, so it stays
// valid for the whole run and the caller frees nothing.
const CommandEntry* find_command(std::string_view name) {
    // Bounds the bytes compared for very long input. The cut can't produce a false match: what
    // remains is 128 bytes, longer than the names in the table.
    name = name.substr(0, std::min(name.size(), NAME_COMPARE_MAX));
    // Signed on purpose: a name sorting before "abort-command", the empty one included, drives
    // high down to -1, which ends the loop. An unsigned index would wrap to a huge value instead.
    int low = 0, high = command_count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        // compare orders bytes the same way as the < in names_ascend; the two must agree or the
        // search turns the wrong way. With fewer than 256 rows, at most eight comparisons settle a
        // lookup.
        int order = name.compare(command_table[middle].name);
        if (order == 0) return &command_table[middle];
        // The middle row is left out of the next range on either side, so the range shrinks at
        // each pass and the loop must end.
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return nullptr;
}

// Maps a row to the one whose name is reported: "source" gives the "execute-file" row, while
// "execute-file" gives itself.
const CommandEntry& command_primary(const CommandEntry& row) {
    if (row.alias_of.empty()) return row;
    const CommandEntry* first = find_command(row.alias_of);
    // The alias check at compile time means the lookup finds a row; falling back to the row passed
    // in keeps the returned reference valid without a null dereference.
    return first ? *first : row;
}

// Runs a row with the argument flag f and the argument n handed on unchanged, and returns the
// command's own status, or that of the refusal if it never ran.
int run_command(const CommandEntry& row, int f, int n) {
    // Tested before the function is looked at, so a restricted row is refused as restricted
    // whether or not it has a function. Both conditions are needed: outside restricted mode the
    // flag has no effect.
    if ((row.flags & CMD_RESTRICTED) && core_state.restricted) return refuse_restricted();
    // A row without a function holds a null pointer, and calling it would be undefined behaviour,
    // so this test must stay ahead of the call below.
    if (!row.function) {
        // The primary name is shown, not the one used: running "run" reports "[Command not
        // available: execute-procedure]".
        write_message("[Command not available: %s]", command_primary(row).name);
        return FALSE;
    }
    return row.function(f, n);
}
