// The per-buffer encryption key: set-encryption-key and the preparation of a transfer.
#include <algorithm>

#include "ground/status.h"
#include "ground/message.h"
#include "services/files/file_io.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"

std::string encipher_key(std::string_view typed) {
    std::string key(typed.substr(0, std::min(typed.size(), KEY_MAX)));
    crypt_reset();
    crypt_text(key.data(), static_cast<int32_t>(key.size()));
    return key;
}

namespace {

// Asks for the buffer's key and keeps it in its enciphered form.
int ask_encryption_key(Buffer* buffer) {
    if (!buffer) return FALSE;
    // The key is typed blind: nothing of it reaches the screen.
    bool disinp = message_state.disinp;
    message_state.disinp = false;
    std::string reply;
    int status = prompt_string("Encryption String: ", reply, static_cast<int>(KEY_MAX));
    message_state.disinp = disinp;
    if (status != TRUE) {
        std::fill(reply.begin(), reply.end(), '\0');
        return status;
    }
    buffer->key = encipher_key(reply);
    std::fill(reply.begin(), reply.end(), '\0');
    write_message(" ");
    return TRUE;
}

}  // namespace

int cmd_set_encryption_key(int, int) { return ask_encryption_key(text_state.current_buffer); }

int prepare_encryption(Buffer* buffer) {
    file_state.crypt_active = false;
    if (!buffer || !(buffer->modes & MD_CRYPT)) return TRUE;
    if (buffer->key.empty()) {
        int status = ask_encryption_key(buffer);
        if (status != TRUE) return status;
    }
    file_state.crypt_active = true;
    // Deciphering the stored key leaves the cipher where the typed key leads; the
    // second pass turns the stored copy back into its enciphered form.
    std::string& key = buffer->key;
    crypt_reset();
    crypt_text(key.data(), static_cast<int32_t>(key.size()));
    crypt_reset();
    crypt_text(key.data(), static_cast<int32_t>(key.size()));
    return TRUE;
}
