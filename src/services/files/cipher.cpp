// The text cipher: a self-inverse stream cipher over the printable characters 32-126.
#include "services/files/file_io.h"

void crypt_reset() {
    file_state.crypt_state = CRYPT_SEED;
    file_state.crypt_position = static_cast<int>(CRYPT_SEED);
}

void crypt_text(char* text, int32_t length) {
    if (!text) return;
    constexpr uint32_t fold_mask = (1u << CRYPT_FOLD_WIDTH) - 1;
    uint32_t state = file_state.crypt_state;
    int position = file_state.crypt_position;
    for (int32_t i = 0; i < length; i++) {
        unsigned c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126) continue;
        state ^= (state >> CRYPT_FOLD_WIDTH) & 3u;
        state &= fold_mask;
        int p = static_cast<int>(c) - 32;
        int k = static_cast<int>(state % 95);
        unsigned o = 32 + static_cast<unsigned>(((k - p) % 95 + 95) % 95);
        if (++position >= CRYPT_POSITION_BOUND) position = 0;
        // c ^ o is the same in both directions, so deciphering follows the same states.
        state = state + state + (c ^ o) + static_cast<uint32_t>(position);
        text[i] = static_cast<char>(o);
    }
    file_state.crypt_state = state;
    file_state.crypt_position = position;
}
