// The drawing settings in use: the tab width of the text model, $disphigh of the display.
#include "display/byte_cells.h"

#include "display/display.h"
#include "text/buffer.h"

DrawRules draw_rules() { return {text_state.hardtab, display_state.disphigh}; }
