// The drawing settings in use, read from the display's state.
#include "display/byte_cells.h"

#include "display/display.h"

DrawRules draw_rules() { return {display_state.hardtab, display_state.disphigh}; }
