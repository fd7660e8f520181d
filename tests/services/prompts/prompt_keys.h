// Feeding keys to a prompt called directly from a test.
#pragma once
#include <string>
#include <string_view>

#include "display/drivers/memory_terminal.h"
#include "support/session.h"

// One-line key notation for table rows: key names as in session files, and 'text'
// for literal text (put on a line of its own for the session notation).
inline std::string inline_keys(std::string_view keys) {
    std::string out;
    bool literal = false;
    for (char c : keys) {
        if (c == '\'') {
            out += literal ? "\"\n" : "\n\"";
            literal = !literal;
        } else {
            out += c;
        }
    }
    return out;
}

// The keys the next prompt reads; when they run out the prompt ends with SessionEnd.
inline void feed_keys(std::string_view keys) {
    memory_terminal.script = keys_to_bytes(inline_keys(keys));
    memory_terminal.script_pos = 0;
    memory_terminal.extra_reads = 0;
}

// All fed keys were read.
inline bool keys_used_up() { return memory_terminal.script_pos == memory_terminal.script.size(); }
