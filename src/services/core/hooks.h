// Hooks: bindings the editor runs at its events.
#pragma once
#include <string>

#include "services/core/bindings.h"

struct HookState {
    KeyBinding cmdhook;    // $cmdhook: each pass of the editor loop, before its key
    KeyBinding wraphook;   // $wraphook: a space typed past the fill column in WRAP mode
    KeyBinding readhook;   // $readhook: before a file is read into a buffer
    KeyBinding writehook;  // $writehook: before a buffer is written
    KeyBinding bufhook;    // $bufhook: a buffer was made current
    KeyBinding exbhook;    // $exbhook: the current buffer is left
    KeyBinding exithook;   // $exithook: the loop ended; it may keep the editor going
    // A hook whose procedure failed is turned off; the word of it waits here while
    // the failure's report waits for its key.
    std::string turned_off_notice;
};
extern HookState& hook_state;  // in the editor record (top/editor_record.h)

// Runs a hook's binding (defined with the dispatcher, top/editor_loop.cpp). A hook
// procedure that fails is turned off, and the user is told: run before every key or
// every buffer switch, it would otherwise report again at once.
int run_hook(const KeyBinding& hook);
