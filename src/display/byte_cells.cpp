// The drawing settings in use (the tab width and character mode of the text model,
// $disphigh of the display) and the display column of a position in a line.
#include "ground/byte_cells.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "display/column_checkpoints.h"
#include "display/display.h"
#include "text/buffer.h"
#include "text/line.h"

DrawRules draw_rules() { return {text_state.hardtab, display_state.disphigh, text_state.utf8}; }

int display_column(const Line* line, int32_t offset, bool leading_only) {
    if (!leading_only) {
        long long column = line_column(line, offset);
        return column > INT_MAX ? INT_MAX : static_cast<int>(column);
    }
    DrawRules rules = draw_rules();
    std::string_view text = line->view();
    size_t end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, line->used));
    long long column = 0;
    for (size_t i = 0; i < end;) {
        if (leading_only && text[i] != ' ' && text[i] != '\t') break;
        i = pass_char(text, i, column, rules);
    }
    // Summed in 64 bits: a long line of control characters would pass INT_MAX.
    return column > INT_MAX ? INT_MAX : static_cast<int>(column);
}
