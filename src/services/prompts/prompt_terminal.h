// Terminal steps the prompts take between keys.
#pragma once
#include "display/drivers/terminal.h"

inline void prompt_flush() {
    terminal().flush();
}
