// Display columns by the rendering rules of the display, and the word test.
#pragma once
#include <cstdint>
#include <string>

#include "ground/byte_cells.h"

struct Line;

// Columns counted by the drawing rules of ground/byte_cells.h (display_column is
// declared there: the display counts by it too).
int current_column(bool leading_only = false);
bool move_to_column(int column);

// Words and paragraphs: what a word is made of and where lines are wrapped. Word
// characters are the characters of $wchars when it is set, otherwise letters, digits
// and "_".
struct WordState {
    std::string wchars;  // $wchars
    int fillcol = 72;    // $fillcol: WRAP mode wraps words typed past this column
};
extern WordState& word_state;  // in the editor record (top/editor_record.h)
bool is_word_char(int c);
// FALSE at the end of the dot line; otherwise is_word_char of the byte at the dot.
bool at_word_char();
