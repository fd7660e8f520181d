// Word and paragraph commands: word motions, case changes and deletion, wrapping
// while typing, filling and killing paragraphs, counting words.
#pragma once
#include <cstdint>
#include <string>

int cmd_previous_word(int f, int n);
int cmd_next_word(int f, int n);
int cmd_end_of_word(int f, int n);
int cmd_case_word_upper(int f, int n);
int cmd_case_word_lower(int f, int n);
int cmd_case_word_capitalize(int f, int n);
int cmd_delete_next_word(int f, int n);
int cmd_delete_previous_word(int f, int n);
int cmd_count_words(int f, int n);

// Turns blanks of a one-line text into carriage returns so that no line passes `fill`
// display columns where a break is possible. A word longer than that stays whole on
// an over-long line; blanks of the leading indentation never break.
void wrap_text(std::string& text, int fill);
int cmd_wrap_word(int f, int n);
int cmd_fill_paragraph(int f, int n);
int cmd_kill_paragraph(int f, int n);
