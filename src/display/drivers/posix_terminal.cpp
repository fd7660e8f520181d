// The POSIX terminal driver (being written).
#include "display/drivers/posix_terminal.h"

#include <cstdio>

bool posix_terminal_install() {
    std::fputs("ozmin: the terminal driver is not built yet\n", stderr);
    return false;
}
