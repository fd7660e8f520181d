// Key reading in three layers: raw values (a queue of keys handed back or typed
// ahead, keyboard macro playback and recording), decoded key codes, and command keys
// with their prefix folded in.
#pragma once
#include <string_view>

int read_key();
// Hands a key back: the next read_key returns it (a key a pop-up read and did not use).
void unread_key(int key);
// The next values read are these, as if typed now (recorded when read): a key a
// reader took and gives back to the command loop whole.
void read_as_typed(std::string_view values);
int get_key();
int get_command_key();
// Asked now and then by long counted work: TRUE when the abort key was typed (the
// caller then aborts), even behind other keys. Keys typed ahead are queued in order
// for the editor; those before an abort key are dropped with the work.
bool keyboard_interrupted();
// Counted loops ask keyboard_interrupted once per this many steps.
constexpr int INTERRUPT_STEPS = 1024;
