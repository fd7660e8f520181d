// Key codes: a character in the low byte, modifier flags in the high byte.
#pragma once
#include <string>
#include <string_view>

constexpr int KEY_CTRL = 0x0100;   // control character; low byte is char + 0x40
constexpr int KEY_META = 0x0200;   // after the meta prefix
constexpr int KEY_CTLX = 0x0400;   // after the ^X prefix
constexpr int KEY_SPEC = 0x0800;   // function or cursor key
constexpr int KEY_MOUSE = 0x1000;  // mouse event
constexpr int KEY_SHIFT = 0x2000;  // Shift with a special or mouse key
constexpr int KEY_ALT = 0x4000;    // Alt held

// The printed name of a key code ("^X^C", "M-X", "FN^B", "S-MSm"); at most 14 characters.
std::string key_name(int code);

// The code a printed name denotes; anything after the key is ignored.
int parse_key_name(std::string_view text);
