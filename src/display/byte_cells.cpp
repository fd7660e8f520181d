// The drawing settings in use (the tab width of the text model, $disphigh of the
// display) and the display column of a position in a line.
#include "display/byte_cells.h"

#include <climits>

#include "display/display.h"
#include "text/buffer.h"
#include "text/line.h"

DrawRules draw_rules() { return {text_state.hardtab, display_state.disphigh}; }

int display_column(const Line* line, int32_t offset) {
    DrawRules rules = draw_rules();
    long long column = 0;
    for (int32_t i = 0; i < offset && i < line->used; ++i) column = column_after(column, line->at(i), rules);
    // Summed in 64 bits: a long line of control characters would pass INT_MAX.
    return column > INT_MAX ? INT_MAX : static_cast<int>(column);
}
