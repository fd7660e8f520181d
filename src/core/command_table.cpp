// The command-name table: every command by name, in ascending byte order so that
// lookup by name is a binary search.
#include <algorithm>

#include "commands/editing_commands.h"
#include "commands/movement.h"
#include "core/bindings.h"
#include "core/editor.h"
#include "core/unbuilt_commands.h"
#include "display/display.h"
#include "display/screen.h"
#include "display/window.h"
#include "files/file_commands.h"
#include "files/file_io.h"
#include "macro/functions.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/undo.h"

// Three functions carry two names each (execute-procedure/run, execute-file/source,
// print/write-message); the first name in table order is the one reported for a key.
const CommandEntry command_table[] = {
    {"abort-command", cmd_abort_command},
    {"add-abbrev", unbuilt_add_abbrev},
    {"add-global-mode", cmd_add_global_mode},
    {"add-mode", cmd_add_mode},
    {"append-file", cmd_append_file},
    {"apropos", cmd_apropos},
    {"back-from-tag-word", unbuilt_back_from_tag_word},
    {"backward-character", cmd_backward_character},
    {"begin-macro", cmd_begin_macro},
    {"beginning-of-file", cmd_beginning_of_file},
    {"beginning-of-line", cmd_beginning_of_line},
    {"bind-to-key", cmd_bind_to_key},
    {"buffer-position", cmd_buffer_position},
    {"case-region-lower", unbuilt_case_region_lower},
    {"case-region-upper", unbuilt_case_region_upper},
    {"case-word-capitalize", unbuilt_case_word_capitalize},
    {"case-word-lower", unbuilt_case_word_lower},
    {"case-word-upper", unbuilt_case_word_upper},
    {"change-file-name", cmd_change_file_name},
    {"change-screen-column", cmd_change_screen_column},
    {"change-screen-row", cmd_change_screen_row},
    {"change-screen-size", cmd_change_screen_size},
    {"change-screen-width", cmd_change_screen_width},
    {"clear-and-redraw", cmd_clear_and_redraw},
    {"clear-message-line", cmd_clear_message_line},
    {"copy-region", unbuilt_copy_region},
    {"count-words", unbuilt_count_words},
    {"ctlx-prefix", cmd_ctlx_prefix},
    {"cycle-ring", cmd_cycle_ring},
    {"cycle-screens", unbuilt_cycle_screens},
    {"define-abbrevs", unbuilt_define_abbrevs},
    {"delete-abbrev", unbuilt_delete_abbrev},
    {"delete-blank-lines", cmd_delete_blank_lines},
    {"delete-buffer", cmd_delete_buffer},
    {"delete-global-mode", cmd_delete_global_mode},
    {"delete-kill-ring", cmd_delete_kill_ring},
    {"delete-mode", cmd_delete_mode},
    {"delete-next-character", cmd_delete_next_character},
    {"delete-next-word", unbuilt_delete_next_word},
    {"delete-other-windows", cmd_delete_other_windows},
    {"delete-previous-character", cmd_delete_previous_character},
    {"delete-previous-word", unbuilt_delete_previous_word},
    {"delete-screen", unbuilt_delete_screen},
    {"delete-undos", cmd_delete_undos},
    {"delete-window", cmd_delete_window},
    {"describe-abbrevs", unbuilt_describe_abbrevs},
    {"describe-bindings", cmd_describe_bindings},
    {"describe-functions", cmd_describe_functions},
    {"describe-key", cmd_describe_key},
    {"describe-variables", unbuilt_describe_variables},
    {"detab-region", unbuilt_detab_region},
    {"display", unbuilt_display},
    {"end-macro", cmd_end_macro},
    {"end-of-file", cmd_end_of_file},
    {"end-of-line", cmd_end_of_line},
    {"end-of-word", unbuilt_end_of_word},
    {"entab-region", unbuilt_entab_region},
    {"exchange-point-and-mark", cmd_exchange_point_and_mark},
    {"execute-buffer", unbuilt_execute_buffer},
    {"execute-command-line", unbuilt_execute_command_line},
    {"execute-file", unbuilt_execute_file},
    {"execute-macro", cmd_execute_macro},
    {"execute-named-command", unbuilt_execute_named_command},
    {"execute-procedure", unbuilt_execute_procedure},
    {"execute-program", unbuilt_execute_program},
    {"exit-ozmin", cmd_exit_ozmin},
    {"fill-paragraph", unbuilt_fill_paragraph},
    {"filter-buffer", unbuilt_filter_buffer},
    {"find-file", cmd_find_file},
    {"find-screen", unbuilt_find_screen},
    {"forward-character", cmd_forward_character},
    {"global", unbuilt_global},
    {"goto-line", cmd_goto_line},
    {"goto-mark", cmd_goto_mark},
    {"goto-matching-fence", unbuilt_goto_matching_fence},
    {"grow-window", cmd_grow_window},
    {"handle-tab", unbuilt_handle_tab},
    {"help", cmd_help},
    {"hunt-backward", unbuilt_hunt_backward},
    {"hunt-forward", unbuilt_hunt_forward},
    {"i-shell", unbuilt_i_shell},
    {"incremental-search", unbuilt_incremental_search},
    {"indent-region", unbuilt_indent_region},
    {"insert-abbrevs", unbuilt_insert_abbrevs},
    {"insert-file", cmd_insert_file},
    {"insert-space", cmd_insert_space},
    {"insert-string", cmd_insert_string},
    {"kill-abbrevs", unbuilt_kill_abbrevs},
    {"kill-paragraph", unbuilt_kill_paragraph},
    {"kill-region", unbuilt_kill_region},
    {"kill-to-end-of-line", cmd_kill_to_end_of_line},
    {"list-buffers", cmd_list_buffers},
    {"list-screens", unbuilt_list_screens},
    {"list-undos", cmd_list_undos},
    {"local", unbuilt_local},
    {"macro-to-key", cmd_macro_to_key},
    {"meta-prefix", cmd_meta_prefix},
    {"mouse-move", unbuilt_mouse_move},
    {"mouse-move-down", unbuilt_mouse_move_down},
    {"mouse-move-up", unbuilt_mouse_move_up},
    {"mouse-region-down", unbuilt_mouse_region_down},
    {"mouse-region-up", unbuilt_mouse_region_up},
    {"mouse-resize-screen", unbuilt_mouse_resize_screen},
    {"move-window-down", cmd_move_window_down},
    {"move-window-up", cmd_move_window_up},
    {"name-buffer", cmd_name_buffer},
    {"narrow-to-region", unbuilt_narrow_to_region},
    {"newline", cmd_newline},
    {"newline-and-indent", unbuilt_newline_and_indent},
    {"next-buffer", cmd_next_buffer},
    {"next-line", cmd_next_line},
    {"next-page", cmd_next_page},
    {"next-paragraph", cmd_next_paragraph},
    {"next-window", cmd_next_window},
    {"next-word", unbuilt_next_word},
    {"nop", cmd_nop},
    {"open-line", cmd_open_line},
    {"overwrite-string", cmd_overwrite_string},
    {"pipe-command", unbuilt_pipe_command},
    {"pop-buffer", cmd_pop_buffer},
    {"previous-line", cmd_previous_line},
    {"previous-page", cmd_previous_page},
    {"previous-paragraph", cmd_previous_paragraph},
    {"previous-window", cmd_previous_window},
    {"previous-word", unbuilt_previous_word},
    {"print", cmd_write_message},
    {"query-replace-string", unbuilt_query_replace_string},
    {"quick-exit", cmd_quick_exit},
    {"quote-character", cmd_quote_character},
    {"re-tag-word", unbuilt_re_tag_word},
    {"read-file", cmd_read_file},
    {"redraw-display", cmd_redraw_display},
    {"remove-mark", cmd_remove_mark},
    {"rename-screen", unbuilt_rename_screen},
    {"replace-string", unbuilt_replace_string},
    {"resize-window", cmd_resize_window},
    {"restore-window", cmd_restore_window},
    {"reverse-incremental-search", unbuilt_reverse_incremental_search},
    {"run", unbuilt_execute_procedure},
    {"save-file", cmd_save_file},
    {"save-window", cmd_save_window},
    {"scroll-next-down", cmd_scroll_next_down},
    {"scroll-next-up", cmd_scroll_next_up},
    {"search-forward", unbuilt_search_forward},
    {"search-reverse", unbuilt_search_reverse},
    {"select-buffer", cmd_select_buffer},
    {"set", unbuilt_set},
    {"set-encryption-key", cmd_set_encryption_key},
    {"set-mark", cmd_set_mark},
    {"shell-command", unbuilt_shell_command},
    {"show-files", cmd_show_files},
    {"shrink-window", cmd_shrink_window},
    {"source", unbuilt_execute_file},
    {"split-current-window", cmd_split_current_window},
    {"store-procedure", unbuilt_store_procedure},
    {"tag-word", unbuilt_tag_word},
    {"transpose-characters", cmd_transpose_characters},
    {"trim-region", unbuilt_trim_region},
    {"unbind-key", cmd_unbind_key},
    {"undent-region", unbuilt_undent_region},
    {"undo", cmd_undo},
    {"universal-argument", cmd_universal_argument},
    {"unmark-buffer", cmd_unmark_buffer},
    {"update-screen", cmd_update_screen},
    {"view-file", cmd_view_file},
    {"widen-from-region", unbuilt_widen_from_region},
    {"wrap-word", unbuilt_wrap_word},
    {"write-file", cmd_write_file},
    {"write-message", cmd_write_message},
    {"yank", cmd_yank},
    {"yank-pop", cmd_yank_pop},
};
const int command_count = static_cast<int>(std::size(command_table));

namespace {
constexpr size_t NAME_COMPARE_MAX = 128;
}

CommandFunction find_command(std::string_view name) {
    name = name.substr(0, std::min(name.size(), NAME_COMPARE_MAX));
    int low = 0, high = command_count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = name.compare(command_table[middle].name);
        if (order == 0) return command_table[middle].function;
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return nullptr;
}

std::string_view command_name(CommandFunction function) {
    if (!function) return {};
    for (int i = 0; i < command_count; ++i)
        if (command_table[i].function == function) return command_table[i].name;
    return {};
}
