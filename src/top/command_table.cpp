// The command table: every command's row (name, function, flags) in ascending byte
// order so that lookup by name is a binary search (services/core/command_rows.cpp).
#include <algorithm>

#include "commands/editing_commands.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "commands/region.h"
#include "commands/words.h"
#include "services/core/bindings.h"
#include "commands/core/buffer_commands.h"
#include "services/core/command_core.h"
#include "top/default_bindings.h"
#include "commands/core/exit_commands.h"
#include "display/display.h"
#include "ground/message.h"
#include "commands/display/mouse_commands.h"
#include "display/screen.h"
#include "commands/display/screen_commands.h"
#include "display/window.h"
#include "commands/extras/abbreviations.h"
#include "commands/extras/tag_commands.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "commands/files/recovery_commands.h"
#include "commands/files/shell_commands.h"
#include "services/macro/command_line.h"
#include "services/macro/functions.h"
#include "top/macro/procedure_commands.h"
#include "commands/macro/variable_commands.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/undo.h"

// Every row names its function. Three functions carry two names each
// (execute-procedure/run, execute-file/source, print/write-message): the later row
// names the earlier in alias_of, and the earlier one is the name reported for a key.
constexpr auto command_rows = std::to_array<CommandEntry>({
    {"abort-command", cmd_abort_command},
    {"add-abbrev", cmd_add_abbrev},
    {"add-global-mode", cmd_add_global_mode},
    {"add-mode", cmd_add_mode},
    {"append-file", cmd_append_file, CMD_RESTRICTED},
    {"apropos", cmd_apropos},
    {"back-from-tag-word", cmd_back_from_tag_word, CMD_RESTRICTED},
    {"backward-character", cmd_backward_character},
    {"begin-macro", cmd_begin_macro},
    {"beginning-of-file", cmd_beginning_of_file},
    {"beginning-of-line", cmd_beginning_of_line},
    {"bind-to-key", cmd_bind_to_key},
    {"buffer-position", cmd_buffer_position},
    {"case-region-lower", cmd_case_region_lower},
    {"case-region-upper", cmd_case_region_upper},
    {"case-word-capitalize", cmd_case_word_capitalize},
    {"case-word-lower", cmd_case_word_lower},
    {"case-word-upper", cmd_case_word_upper},
    {"change-file-name", cmd_change_file_name, CMD_RESTRICTED},
    {"change-screen-column", cmd_change_screen_column},
    {"change-screen-row", cmd_change_screen_row},
    {"change-screen-size", cmd_change_screen_size},
    {"change-screen-width", cmd_change_screen_width},
    {"clear-and-redraw", cmd_clear_and_redraw},
    {"clear-message-line", cmd_clear_message_line},
    {"copy-region", cmd_copy_region},
    {"count-words", cmd_count_words},
    {"ctlx-prefix", cmd_ctlx_prefix},
    {"cycle-ring", cmd_cycle_ring},
    {"cycle-screens", cmd_cycle_screens},
    {"define-abbrevs", cmd_define_abbrevs},
    {"delete-abbrev", cmd_delete_abbrev},
    {"delete-blank-lines", cmd_delete_blank_lines},
    {"delete-buffer", cmd_delete_buffer},
    {"delete-global-mode", cmd_delete_global_mode},
    {"delete-kill-ring", cmd_delete_kill_ring},
    {"delete-mode", cmd_delete_mode},
    {"delete-next-character", cmd_delete_next_character},
    {"delete-next-word", cmd_delete_next_word},
    {"delete-other-windows", cmd_delete_other_windows},
    {"delete-previous-character", cmd_delete_previous_character},
    {"delete-previous-word", cmd_delete_previous_word},
    {"delete-screen", cmd_delete_screen},
    {"delete-undos", cmd_delete_undos},
    {"delete-window", cmd_delete_window},
    {"describe-abbrevs", cmd_describe_abbrevs},
    {"describe-bindings", cmd_describe_bindings},
    {"describe-functions", cmd_describe_functions},
    {"describe-key", cmd_describe_key},
    {"describe-variables", cmd_describe_variables},
    {"detab-region", cmd_detab_region},
    {"display", cmd_display},
    {"end-macro", cmd_end_macro},
    {"end-of-file", cmd_end_of_file},
    {"end-of-line", cmd_end_of_line},
    {"end-of-word", cmd_end_of_word},
    {"entab-region", cmd_entab_region},
    {"exchange-point-and-mark", cmd_exchange_point_and_mark},
    {"execute-buffer", cmd_execute_buffer},
    {"execute-command-line", cmd_execute_command_line},
    {"execute-file", cmd_execute_file, CMD_RESTRICTED},
    {"execute-macro", cmd_execute_macro},
    {"execute-named-command", cmd_execute_named_command},
    {"execute-procedure", cmd_execute_procedure},
    {"execute-program", cmd_execute_program, CMD_RESTRICTED},
    {"exit-ozmin", cmd_exit_ozmin},
    {"fill-paragraph", cmd_fill_paragraph},
    {"filter-buffer", cmd_filter_buffer, CMD_RESTRICTED},
    {"find-file", cmd_find_file, CMD_RESTRICTED},
    {"find-screen", cmd_find_screen},
    {"forward-character", cmd_forward_character},
    {"global", cmd_global},
    {"goto-line", cmd_goto_line},
    {"goto-mark", cmd_goto_mark},
    {"goto-matching-fence", cmd_goto_matching_fence},
    {"grow-window", cmd_grow_window},
    {"handle-tab", cmd_handle_tab},
    {"help", cmd_help},
    {"hunt-backward", cmd_hunt_backward},
    {"hunt-forward", cmd_hunt_forward},
    {"i-shell", cmd_i_shell, CMD_RESTRICTED},
    {"incremental-search", cmd_incremental_search},
    {"indent-region", cmd_indent_region},
    {"insert-abbrevs", cmd_insert_abbrevs},
    {"insert-file", cmd_insert_file, CMD_RESTRICTED},
    {"insert-space", cmd_insert_space},
    {"insert-string", cmd_insert_string},
    {"kill-abbrevs", cmd_kill_abbrevs},
    {"kill-paragraph", cmd_kill_paragraph},
    {"kill-region", cmd_kill_region},
    {"kill-to-end-of-line", cmd_kill_to_end_of_line},
    {"list-buffers", cmd_list_buffers},
    {"list-screens", cmd_list_screens},
    {"list-undos", cmd_list_undos},
    {"local", cmd_local},
    {"macro-to-key", cmd_macro_to_key},
    {"meta-prefix", cmd_meta_prefix},
    {"mouse-move", cmd_mouse_move},
    {"mouse-move-down", cmd_mouse_move_down},
    {"mouse-move-up", cmd_mouse_move_up},
    {"mouse-region-down", cmd_mouse_region_down},
    {"mouse-region-up", cmd_mouse_region_up},
    {"mouse-resize-screen", cmd_mouse_resize_screen},
    {"mouse-wheel-down", cmd_mouse_wheel_down},
    {"mouse-wheel-up", cmd_mouse_wheel_up},
    {"move-window-down", cmd_move_window_down},
    {"move-window-up", cmd_move_window_up},
    {"name-buffer", cmd_name_buffer},
    {"narrow-to-region", cmd_narrow_to_region},
    {"newline", cmd_newline},
    {"newline-and-indent", cmd_newline_and_indent},
    {"next-buffer", cmd_next_buffer},
    {"next-line", cmd_next_line},
    {"next-page", cmd_next_page},
    {"next-paragraph", cmd_next_paragraph},
    {"next-window", cmd_next_window},
    {"next-word", cmd_next_word},
    {"nop", cmd_nop},
    {"open-line", cmd_open_line},
    {"overwrite-string", cmd_overwrite_string},
    {"pipe-command", cmd_pipe_command, CMD_RESTRICTED},
    {"pop-buffer", cmd_pop_buffer},
    {"previous-line", cmd_previous_line},
    {"previous-page", cmd_previous_page},
    {"previous-paragraph", cmd_previous_paragraph},
    {"previous-window", cmd_previous_window},
    {"previous-word", cmd_previous_word},
    {"print", cmd_write_message},
    {"query-replace-string", cmd_query_replace_string},
    {"quick-exit", cmd_quick_exit},
    {"quote-character", cmd_quote_character},
    {"re-tag-word", cmd_re_tag_word, CMD_RESTRICTED},
    {"read-file", cmd_read_file, CMD_RESTRICTED},
    {"recover-file", cmd_recover_file, CMD_RESTRICTED},
    {"redo", cmd_redo},
    {"redraw-display", cmd_redraw_display},
    {"remove-mark", cmd_remove_mark},
    {"rename-screen", cmd_rename_screen},
    {"replace-string", cmd_replace_string},
    {"resize-window", cmd_resize_window},
    {"restore-window", cmd_restore_window},
    {"reverse-incremental-search", cmd_reverse_incremental_search},
    {"run", cmd_execute_procedure, 0, "execute-procedure"},
    {"save-file", cmd_save_file},
    {"save-window", cmd_save_window},
    {"scroll-next-down", cmd_scroll_next_down},
    {"scroll-next-up", cmd_scroll_next_up},
    {"search-forward", cmd_search_forward},
    {"search-reverse", cmd_search_reverse},
    {"select-buffer", cmd_select_buffer},
    {"set", cmd_set},
    {"set-encryption-key", cmd_set_encryption_key},
    {"set-mark", cmd_set_mark},
    {"shell-command", cmd_shell_command, CMD_RESTRICTED},
    {"show-files", cmd_show_files},
    {"shrink-window", cmd_shrink_window},
    {"source", cmd_execute_file, CMD_RESTRICTED, "execute-file"},
    {"split-current-window", cmd_split_current_window},
    {"store-procedure", cmd_store_procedure},
    {"tag-word", cmd_tag_word, CMD_RESTRICTED},
    {"transpose-characters", cmd_transpose_characters},
    {"trim-region", cmd_trim_region},
    {"unbind-key", cmd_unbind_key},
    {"undent-region", cmd_undent_region},
    {"undo", cmd_undo},
    {"universal-argument", cmd_universal_argument},
    {"unmark-buffer", cmd_unmark_buffer},
    {"update-screen", cmd_update_screen},
    {"view-file", cmd_view_file, CMD_RESTRICTED},
    {"view-recovery-file", cmd_view_recovery_file, CMD_RESTRICTED},
    {"widen-from-region", cmd_widen_from_region},
    {"wrap-word", cmd_wrap_word},
    {"write-file", cmd_write_file, CMD_RESTRICTED},
    {"write-message", cmd_write_message, 0, "print"},
    {"yank", cmd_yank},
    {"yank-pop", cmd_yank_pop},
});
// std::to_array deduces its length from the rows, while command_count is a constant kept by hand
// in a header. Adding or removing a row therefore means changing both. Two std::arrays of
// different length are unrelated types, so the definition below would not compile with a wrong
// count either; checking here first gives a message that says what to correct.
static_assert(command_rows.size() == command_count,
              "command_count (core/bindings.h) must be the number of rows of the command table");
// The same rows again under a type spelt with command_count, so the type can be written down
// without the rows in sight. Being constexpr, the table can be read by the checks below while
// compiling: they cost nothing when the editor runs, and a bad row stops the build instead of
// showing up as a command that cannot be found.
constexpr std::array<CommandEntry, command_count> command_table = command_rows;

namespace {

// Lookup by name is a binary search, so the names must ascend strictly.
constexpr bool names_ascend() {
    // Starts at 1 because each row is compared with the one before it. Neighbours are enough: if
    // each name is less than the next, no two names anywhere in the table are equal or out of
    // order. The comparison goes by bytes, not by dictionary: "re-tag-word" stands before
    // "read-file" because the hyphen (0x2D) is less than the letter a (0x61), and "set" stands
    // before "set-mark" because a prefix is less than the longer name.
    for (size_t i = 1; i < command_table.size(); ++i)
        if (!(command_table[i - 1].name < command_table[i].name)) return false;
    // A table of one row or none would also end here, as the loop has no pair to compare.
    return true;
}
// A binary search discards half of the remaining rows at each step, so a name out of place could
// be missed although its row exists. A new command goes in at its byte position, not at the end or
// beside related commands. Equal neighbours fail too, since a lookup could then land on either of
// the two rows.
static_assert(names_ascend(), "command_table must be sorted by name, without repeats");

// Finds a row by its exact name and returns its address inside command_table, not a copy:
// aliases_lead_back compares that address with another row's to tell which comes first. It walks
// the rows one by one, so its answer stays right even when the order is wrong, and the checks
// built on it do not depend on names_ascend.
constexpr const CommandEntry* row_named(std::string_view name) {
    // The reference matters: with a copy of the row, the address returned would be that of a loop
    // variable that is gone after the return.
    for (const CommandEntry& row : command_table)
        if (row.name == name) return &row;
    // No row has that name. Both callers test for this before using the result and turn it into a
    // failed check.
    return nullptr;
}

// alias_of leads from a later row to an earlier one that is no alias itself, with the
// same checks. That the two share their function, and that no other rows do, is a
// unit test: function addresses are no constants once UBSan checks for null.
constexpr bool aliases_lead_back() {
    // Taken by reference, so that &row is the row's place in the table and can be compared with
    // the address row_named returns.
    for (const CommandEntry& row : command_table) {
        // An empty alias_of marks a row that stands for itself and has nothing to check. Only
        // "run", "source" and "write-message" get past this line.
        if (row.alias_of.empty()) continue;
        const CommandEntry* first = row_named(row.alias_of);
        // The null test must come first, as the later ones read through the pointer. Both
        // addresses lie in the same array, so comparing them compares positions; >= also refuses a
        // row that names itself. Refusing a target with its own alias_of keeps chains out, so one
        // step reaches the reported name. Equal flags keep a command from being restricted under
        // one name and not the other: "source" repeats the CMD_RESTRICTED of "execute-file".
        if (!first || first >= &row || !first->alias_of.empty() || first->flags != row.flags)
            return false;
    }
    // Reached with "run" leading to "execute-procedure", "source" to "execute-file" and
    // "write-message" to "print", each target standing earlier in the table.
    return true;
}
// Together with the sorting this decides which of two names can be the alias: the one later in
// byte order. A second name that sorts before the existing one has to become the main row, with
// alias_of moved to the old row, and is then the name reported for a key.
static_assert(aliases_lead_back(), "alias_of must name an earlier row with the same flags");

// A default binding names its command by name: a misspelt one would bind nothing.
constexpr bool default_bindings_name_rows() {
    // Tries each binding against the whole table, which is affordable because it happens while
    // compiling. An alias counts as a row here, so a binding may say "source" as well as
    // "execute-file". Several bindings may name the same command, and a command without a default
    // binding is no error.
    for (const DefaultBinding& binding : default_binding_rows)
        if (!row_named(binding.command)) return false;
    // Only the command names have been looked at; the keys of the bindings play no part in this
    // check.
    return true;
}
// Renaming or removing a command therefore means changing its default bindings in the same step,
// or the build stops here.
static_assert(default_bindings_name_rows(), "every default binding must name a row of the command table");

}  // namespace
