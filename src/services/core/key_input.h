// Key reading in three layers: raw values (a queue of keys handed back or typed
// ahead, keyboard macro playback and recording), decoded key codes, and command keys
// with their prefix folded in.
#pragma once
#include <string_view>

#include "ground/utf8.h"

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

// Each character of a paste in turn, its line ends (CR LF, LF or CR) as one CR, until
// fn returns false; false then.
template <typename Fn> bool for_each_pasted_char(std::string_view pasted, bool utf8, Fn fn) {
    for (size_t i = 0; i < pasted.size();) {
        size_t length = static_cast<size_t>(char_length_at(pasted, i, utf8));
        std::string_view ch = pasted.substr(i, length);
        i += length;
        if (ch == "\r" && i < pasted.size() && pasted[i] == '\n') ++i;
        if (ch == "\n") ch = "\r";
        if (!fn(ch)) return false;
    }
    return true;
}
