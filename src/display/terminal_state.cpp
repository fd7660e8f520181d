// The terminal record in use and the globals its driver sets for the display.
#include "display/drivers/terminal.h"

TerminalState terminal_state;
