// Hooks: bindings the editor runs at its events (before each command, on word wrap,
// around reading and writing files, on switching buffers, at exit).
#pragma once
#include "core/bindings.h"

// Runs a hook's binding (defined with the dispatcher, core/editor_loop.cpp).
int run_hook(const KeyBinding& hook);
