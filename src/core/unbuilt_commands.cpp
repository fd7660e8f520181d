// Commands not built yet: a clear refusal instead of a silent no-op.
#include "core/unbuilt_commands.h"

#include <string_view>

#include "display/message.h"
#include "core/status.h"

namespace {

// Shared by the functions below, so that the wording and the status are set in one place. The name
// is used for the message alone; nothing is looked up in the command table.
int refuse_unbuilt(std::string_view name) {
    // The same wording as in run_command, so a user sees one form of refusal whichever path led
    // here; change the two together.
    write_message("[Command not available: %s]", name);
    // FALSE tells the caller that the command did not succeed, so a refusal can't pass for
    // finished work.
    return FALSE;
}

}  // namespace

// This and the functions after it have the (int, int) shape of a command, so they fit wherever a
// command function is expected. The parameters are unnamed because the argument is ignored: a
// count of 5 still gives one message, not five.
int unbuilt_add_abbrev(int, int) { return refuse_unbuilt("add-abbrev"); }
int unbuilt_back_from_tag_word(int, int) { return refuse_unbuilt("back-from-tag-word"); }
// The string is the command's name as a user types it, with hyphens where the identifier needs
// underscores. The compiler can't check that the two agree, so a slip would show up only as a
// wrong name in the message.
int unbuilt_case_region_lower(int, int) { return refuse_unbuilt("case-region-lower"); }
int unbuilt_case_region_upper(int, int) { return refuse_unbuilt("case-region-upper"); }
int unbuilt_case_word_capitalize(int, int) { return refuse_unbuilt("case-word-capitalize"); }
int unbuilt_case_word_lower(int, int) { return refuse_unbuilt("case-word-lower"); }
int unbuilt_case_word_upper(int, int) { return refuse_unbuilt("case-word-upper"); }
int unbuilt_copy_region(int, int) { return refuse_unbuilt("copy-region"); }
int unbuilt_count_words(int, int) { return refuse_unbuilt("count-words"); }
int unbuilt_cycle_screens(int, int) { return refuse_unbuilt("cycle-screens"); }
int unbuilt_define_abbrevs(int, int) { return refuse_unbuilt("define-abbrevs"); }
int unbuilt_delete_abbrev(int, int) { return refuse_unbuilt("delete-abbrev"); }
// Refuses before any text is touched: no deletion, no change to the kill ring and no undo step.
int unbuilt_delete_next_word(int, int) { return refuse_unbuilt("delete-next-word"); }
int unbuilt_delete_previous_word(int, int) { return refuse_unbuilt("delete-previous-word"); }
int unbuilt_delete_screen(int, int) { return refuse_unbuilt("delete-screen"); }
int unbuilt_describe_abbrevs(int, int) { return refuse_unbuilt("describe-abbrevs"); }
int unbuilt_describe_functions(int, int) { return refuse_unbuilt("describe-functions"); }
int unbuilt_describe_variables(int, int) { return refuse_unbuilt("describe-variables"); }
int unbuilt_detab_region(int, int) { return refuse_unbuilt("detab-region"); }
int unbuilt_display(int, int) { return refuse_unbuilt("display"); }
int unbuilt_end_of_word(int, int) { return refuse_unbuilt("end-of-word"); }
int unbuilt_entab_region(int, int) { return refuse_unbuilt("entab-region"); }
int unbuilt_execute_buffer(int, int) { return refuse_unbuilt("execute-buffer"); }
int unbuilt_execute_command_line(int, int) { return refuse_unbuilt("execute-command-line"); }
// The command table gives this command a second name, "source"; there is no separate function for
// it here, and the message says "execute-file".
int unbuilt_execute_file(int, int) { return refuse_unbuilt("execute-file"); }
int unbuilt_execute_named_command(int, int) { return refuse_unbuilt("execute-named-command"); }
// Likewise the one function for the pair "execute-procedure" and "run". It refuses at once,
// without asking for a procedure name.
int unbuilt_execute_procedure(int, int) { return refuse_unbuilt("execute-procedure"); }
int unbuilt_execute_program(int, int) { return refuse_unbuilt("execute-program"); }
int unbuilt_fill_paragraph(int, int) { return refuse_unbuilt("fill-paragraph"); }
int unbuilt_filter_buffer(int, int) { return refuse_unbuilt("filter-buffer"); }
int unbuilt_find_screen(int, int) { return refuse_unbuilt("find-screen"); }
// Asks for no variable name or value, as do the functions for "local" and "set" further down.
int unbuilt_global(int, int) { return refuse_unbuilt("global"); }
int unbuilt_goto_matching_fence(int, int) { return refuse_unbuilt("goto-matching-fence"); }
int unbuilt_handle_tab(int, int) { return refuse_unbuilt("handle-tab"); }
int unbuilt_hunt_backward(int, int) { return refuse_unbuilt("hunt-backward"); }
int unbuilt_hunt_forward(int, int) { return refuse_unbuilt("hunt-forward"); }
int unbuilt_i_shell(int, int) { return refuse_unbuilt("i-shell"); }
// Reads no keys, so what is typed after the refusal goes to the editor as ordinary input.
int unbuilt_incremental_search(int, int) { return refuse_unbuilt("incremental-search"); }
int unbuilt_indent_region(int, int) { return refuse_unbuilt("indent-region"); }
int unbuilt_insert_abbrevs(int, int) { return refuse_unbuilt("insert-abbrevs"); }
int unbuilt_kill_abbrevs(int, int) { return refuse_unbuilt("kill-abbrevs"); }
int unbuilt_kill_paragraph(int, int) { return refuse_unbuilt("kill-paragraph"); }
int unbuilt_kill_region(int, int) { return refuse_unbuilt("kill-region"); }
int unbuilt_list_screens(int, int) { return refuse_unbuilt("list-screens"); }
int unbuilt_local(int, int) { return refuse_unbuilt("local"); }
// The mouse functions refuse without reading xpos or ypos from core_state, so the position
// recorded there is left as it was.
int unbuilt_mouse_move(int, int) { return refuse_unbuilt("mouse-move"); }
int unbuilt_mouse_move_down(int, int) { return refuse_unbuilt("mouse-move-down"); }
int unbuilt_mouse_move_up(int, int) { return refuse_unbuilt("mouse-move-up"); }
int unbuilt_mouse_region_down(int, int) { return refuse_unbuilt("mouse-region-down"); }
int unbuilt_mouse_region_up(int, int) { return refuse_unbuilt("mouse-region-up"); }
int unbuilt_mouse_resize_screen(int, int) { return refuse_unbuilt("mouse-resize-screen"); }
int unbuilt_narrow_to_region(int, int) { return refuse_unbuilt("narrow-to-region"); }
int unbuilt_newline_and_indent(int, int) { return refuse_unbuilt("newline-and-indent"); }
int unbuilt_next_word(int, int) { return refuse_unbuilt("next-word"); }
int unbuilt_pipe_command(int, int) { return refuse_unbuilt("pipe-command"); }
int unbuilt_previous_word(int, int) { return refuse_unbuilt("previous-word"); }
// No search or replacement text is asked for, and the dot stays where it is.
int unbuilt_query_replace_string(int, int) { return refuse_unbuilt("query-replace-string"); }
int unbuilt_re_tag_word(int, int) { return refuse_unbuilt("re-tag-word"); }
int unbuilt_rename_screen(int, int) { return refuse_unbuilt("rename-screen"); }
int unbuilt_replace_string(int, int) { return refuse_unbuilt("replace-string"); }
int unbuilt_reverse_incremental_search(int, int) { return refuse_unbuilt("reverse-incremental-search"); }
// Does not set CF_SEARCH in this_flag, so the refusal is not recorded here as a repeatable search.
int unbuilt_search_forward(int, int) { return refuse_unbuilt("search-forward"); }
int unbuilt_search_reverse(int, int) { return refuse_unbuilt("search-reverse"); }
int unbuilt_set(int, int) { return refuse_unbuilt("set"); }
// No shell is started, so the answer is the same whether core_state.restricted is set or not.
int unbuilt_shell_command(int, int) { return refuse_unbuilt("shell-command"); }
int unbuilt_store_procedure(int, int) { return refuse_unbuilt("store-procedure"); }
int unbuilt_tag_word(int, int) { return refuse_unbuilt("tag-word"); }
int unbuilt_trim_region(int, int) { return refuse_unbuilt("trim-region"); }
int unbuilt_undent_region(int, int) { return refuse_unbuilt("undent-region"); }
// Changes no buffer limits; like the function for "narrow-to-region", it leaves the text as it
// stands.
int unbuilt_widen_from_region(int, int) { return refuse_unbuilt("widen-from-region"); }
int unbuilt_wrap_word(int, int) { return refuse_unbuilt("wrap-word"); }
