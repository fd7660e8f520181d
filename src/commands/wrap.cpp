// Word wrap: wrap-word, run through $wraphook while typing past the fill column, and
// wrap_text, which breaks the joined text of fill-paragraph.
#include <string>

#include "commands/movement.h"
#include "commands/words.h"
#include "ground/byte_cells.h"
#include "display/window.h"
#include "text/line.h"

namespace {

constexpr char WRAP_BREAK = 0x0D;

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The window shows its text from column 0 again.
void scroll_to_left_edge() {
    Window* w = window_state.current_window;
    if (w->first_column == 0) return;
    w->first_column = 0;
    w->flags |= WIN_MOVED | WIN_REDRAW | WIN_MODELINE;
}

}  // namespace

void wrap_text(std::string& text, int fill) {
    const DrawRules rules = draw_rules();
    long long column = 0;
    size_t break_after = std::string::npos;  // the last blank of this line that may break
    bool seen_word = false;                  // a non-blank on the current line
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        TextChar ch = text_char_at(text, i, rules.utf8);
        column = char_column_after(column, ch, rules);
        i += static_cast<size_t>(ch.length - 1);
        if (is_blank(c)) {
            // Leading blanks are indentation, not a place to break.
            if (!seen_word) continue;
            if (column > fill) {
                text[i] = WRAP_BREAK;
                column = 0;
                seen_word = false;
                break_after = std::string::npos;
            } else {
                break_after = i;
            }
            continue;
        }
        seen_word = true;
        if (column > fill && break_after != std::string::npos) {
            // The blank before this word breaks, and the word is measured again on
            // its new line.
            text[break_after] = WRAP_BREAK;
            i = break_after;
            column = 0;
            seen_word = false;
            break_after = std::string::npos;
        }
    }
}

int cmd_wrap_word(int, int) {
    Window* w = window_state.current_window;
    // Nothing before the dot on its line: no word to carry down.
    if (w->dot_offset == 0) return FALSE;
    if (!movement_backward_char()) return FALSE;
    int count = 0;
    while (!is_blank(w->dot_line->at(w->dot_offset))) {
        ++count;
        if (!movement_backward_char()) return FALSE;
        if (w->dot_offset == 0) {
            // No blank after the first character: the line breaks at its end.
            w->dot_offset = w->dot_line->used;
            return insert_newline();
        }
    }
    if (delete_chars(1, false) != TRUE || insert_newline() != TRUE) return FALSE;
    if (cmd_forward_character(FALSE, count) != TRUE) return FALSE;
    scroll_to_left_edge();
    return TRUE;
}
