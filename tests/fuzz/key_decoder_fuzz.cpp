// Fuzz target: the key decoder on whatever a terminal may send.
//
// Input: byte 0 sets the decoder (bit 0 mouse motion reported, bits 1-3 the ESC
// wait), bytes 1-8 a mask of the positions (modulo 64) after which the pause that
// ends a partial sequence comes; the rest is the terminal's output. Checked: the key
// byte stream is well formed at every step, and pauses end every partial sequence.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "display/drivers/key_decoder.h"
#include "display/drivers/terminal.h"

namespace {

constexpr unsigned KNOWN_FLAGS = EVENT_CTRL | EVENT_SPEC | EVENT_MOUSE | EVENT_SHIFT | EVENT_ALT;

// A plain byte, or 0, flags, (column, row,) final byte.
void check_stream(std::string_view keys) {
    size_t i = 0;
    while (i < keys.size()) {
        if (keys[i] != 0) {
            i++;
            continue;
        }
        if (i + 2 >= keys.size()) std::abort();  // an event cut short
        unsigned flags = static_cast<unsigned char>(keys[i + 1]);
        if (flags == 0 || (flags & ~KNOWN_FLAGS) != 0) std::abort();
        size_t length = (flags & EVENT_MOUSE) ? 5 : 3;
        if (i + length > keys.size()) std::abort();
        i += length;
    }
}

void settle(KeyDecoder& d, const uint8_t* data, size_t size) {
    d.report_motion = size > 0 && (data[0] & 1);
    d.escape_wait_ms = 25 + (size > 0 ? ((data[0] >> 1) & 7) * 3 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t pauses = 0;
    size_t header = size < 9 ? size : 9;
    for (size_t i = 1; i < header; i++) pauses |= static_cast<uint64_t>(data[i]) << (8 * (i - 1));
    const uint8_t* bytes = data + header;
    size_t n = size - header;

    KeyDecoder d;
    settle(d, data, size);
    std::string keys;
    for (size_t i = 0; i < n; i++) {
        key_decoder_feed(d, bytes[i], keys);
        if (key_decoder_wait_ms(d) >= 0 && ((pauses >> (i % 64)) & 1)) key_decoder_timeout(d, keys);
        check_stream(keys);
        if (d.length < 0 || d.length > static_cast<int>(d.sequence.size())) std::abort();
    }
    // Pauses finish every partial sequence: a few reach the ground state, as the
    // driver's wait for more input relies on.
    for (int pause = 0; key_decoder_wait_ms(d) >= 0; pause++) {
        if (pause == 100) std::abort();
        key_decoder_timeout(d, keys);
    }
    check_stream(keys);
    if (d.phase != DecoderPhase::ground) std::abort();
    return 0;
}
