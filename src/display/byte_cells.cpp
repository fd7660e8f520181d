// The drawing settings in use: the tab width and character mode of the text model,
// $disphigh of the display.
#include "display/byte_cells.h"

#include "display/display.h"
#include "text/buffer.h"

DrawRules draw_rules() { return {text_state.hardtab, display_state.disphigh, text_state.utf8}; }
