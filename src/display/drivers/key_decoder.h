// The key decoder: turns what a terminal sends into the key byte stream of
// terminal.h (a plain byte is the character; 0, a flag byte, for the mouse a
// column and a row, and a final byte is an event).
//
// It is a pure state machine: the driver feeds it the bytes it reads and, when no
// byte has come for key_decoder_wait_ms(), calls key_decoder_timeout(). Nothing
// here reads the terminal or the clock, so every dialect is tested on byte strings.
#pragma once
#include <array>
#include <string>
#include <string_view>

enum class DecoderPhase {
    ground,         // between keys
    escape,         // ESC seen: a meta prefix, a lone ESC or the start of a sequence
    csi,            // ESC [ and parameters, waiting for the final byte
    ss3,            // ESC O and parameters
    linux_fkey,     // ESC [ [ (Linux console F1-F5), one letter follows
    x10_mouse,      // ESC [ M, three raw bytes follow
    string,         // ESC ] or ESC P: a string up to BEL or ESC backslash
    string_escape,  // ESC inside a string: backslash ends it
    paste,          // inside a bracketed paste: every byte is text up to CSI 201~
};

struct KeyDecoder {
    int escape_wait_ms = 25;      // how long a lone ESC waits for a following byte
    int sequence_wait_ms = 1000;  // how long ESC [ or ESC O waits for its final byte
    int paste_wait_ms = 1000;     // a paste whose end marker never comes ends after this
                                  //   quiet time, its text kept whole
    bool report_motion = true;    // mouse motion may produce events now ($mmove rules)
    DecoderPhase phase = DecoderPhase::ground;
    std::array<unsigned char, 64> sequence{};  // bytes of the sequence being collected
    int length = 0;                            // bytes used in sequence
    bool overflowed = false;  // longer than sequence: dropped when it ends, never replayed
    int mouse_buttons = 0;    // buttons held: bit 0 left, 1 middle, 2 right
    int mouse_column = -1;    // last position reported (motion at the same cell is dropped)
    int mouse_row = -1;
    int paste_matched = 0;    // bytes of the paste's end marker seen so far
};

// Feeds one byte; the key bytes it completes are appended to out.
void key_decoder_feed(KeyDecoder& decoder, unsigned char byte, std::string& out);
// No byte came within key_decoder_wait_ms(): finishes the partial sequence
// (a lone ESC, or the raw bytes of an unfinished ESC [ / ESC O).
void key_decoder_timeout(KeyDecoder& decoder, std::string& out);
// Milliseconds to wait for the next byte before calling key_decoder_timeout;
// -1 when nothing is pending (wait as long as needed).
int key_decoder_wait_ms(const KeyDecoder& decoder);
// Drops any partial sequence (input discarded at start-up).
void key_decoder_reset(KeyDecoder& decoder);
// Decodes a whole byte string as one burst followed by a pause (tests, benchmarks).
std::string key_decoder_decode(KeyDecoder& decoder, std::string_view bytes);
