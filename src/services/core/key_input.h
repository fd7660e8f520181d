// Key reading in three layers: raw values (keyboard macro playback and recording, a
// key handed back), decoded key codes, and command keys with their prefix folded in.
#pragma once

int read_key();
// Hands a key back: the next read_key returns it (a key a pop-up read and did not use).
void unread_key(int key);
int get_key();
int get_command_key();
// Asked now and then by long counted work: TRUE when the abort key was typed (the
// caller then aborts). Another waiting key is read ahead and kept, not lost.
bool keyboard_interrupted();
// Counted loops ask keyboard_interrupted once per this many steps.
constexpr int INTERRUPT_STEPS = 1024;
