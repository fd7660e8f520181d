// Character, line, mode and message commands, and the kill-ring and undo commands.
#pragma once
#include <string_view>

extern const char* const colour_names[16];  // "BLACK" ... "WHITE"

int cmd_buffer_position(int f, int n);
int cmd_transpose_characters(int f, int n);
int cmd_quote_character(int f, int n);
int cmd_open_line(int f, int n);
int cmd_newline(int f, int n);
int cmd_delete_blank_lines(int f, int n);
int cmd_delete_next_character(int f, int n);
int cmd_delete_previous_character(int f, int n);
int cmd_kill_to_end_of_line(int f, int n);
int cmd_add_mode(int f, int n);
int cmd_delete_mode(int f, int n);
int cmd_add_global_mode(int f, int n);
int cmd_delete_global_mode(int f, int n);
int cmd_clear_message_line(int f, int n);
int cmd_write_message(int f, int n);
int cmd_insert_string(int f, int n);
int cmd_overwrite_string(int f, int n);

// n copies of one character given by its bytes (a character of several bytes typed
// in UTF-8 mode), inserted at the dot; a long count goes in pieces and stops at the
// abort key.
int insert_character_copies(std::string_view bytes, int n);

// Replaces the dot line by text, the old text going into the kill ring ($line).
int replace_current_line(std::string_view text);

// A typed character (its lead byte c; the whole character from the key input) n
// times, over the text in OVER and REPLACE modes.
int self_insert(int c, int n);
// Inserts the text of the last paste at the dot: every byte literal, line ends (CR LF,
// CR or LF) as line breaks, in one insertion (one undo step).
int insert_paste();

int cmd_yank(int f, int n);
int cmd_yank_pop(int f, int n);
int cmd_cycle_ring(int f, int n);
int cmd_delete_kill_ring(int f, int n);
int cmd_insert_space(int f, int n);
int cmd_undo(int f, int n);
int cmd_redo(int f, int n);
int cmd_delete_undos(int f, int n);
int cmd_list_undos(int f, int n);
