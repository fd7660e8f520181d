// The terminal driver in use (installed by main or a test harness).
#include "display/drivers/terminal.h"

TerminalDriver terminal_driver;
