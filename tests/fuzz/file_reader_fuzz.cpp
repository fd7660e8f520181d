// Fuzz target: reading a file into a buffer, plain and enciphered.
//
// Input: byte 0 chooses CRYPT mode (bit 0) and the key's length (bits 1-4), the key
// follows, the rest is the file. Checked against a plain model of the file format
// (lines end at LF, trailing CRs go, control-Z ends the input, no empty last line),
// deciphered for CRYPT mode, and a save of the buffer read back gives the same text.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "ground/status.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_write.h"
#include "fuzz/fuzz_support.h"
#include "text/buffer.h"

namespace {

// The buffer text a file's bytes give (each line followed by "\n").
std::string model_text(std::string_view bytes, bool crypt, const std::string& key) {
    size_t z = bytes.find('\x1a');
    if (z != std::string_view::npos) bytes = bytes.substr(0, z);
    if (crypt) {
        std::string typed = key;
        crypt_reset();
        crypt_text(typed.data(), static_cast<int32_t>(typed.size()));
    }
    std::string out;
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        std::string line(bytes.substr(0, nl));
        bytes = nl == std::string_view::npos ? std::string_view{} : bytes.substr(nl + 1);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (nl == std::string_view::npos && line.empty()) break;
        if (crypt) crypt_text(line.data(), static_cast<int32_t>(line.size()));
        out += line + "\n";
    }
    return out;
}

void write_bytes(const std::string& name, std::string_view bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_editor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_no_keys();
    bool crypt = data[0] & 1;
    size_t key_length = (data[0] >> 1) & 15;
    if (crypt && key_length == 0) key_length = 1;
    if (!crypt) key_length = 0;
    if (1 + key_length > size) return 0;
    std::string key(reinterpret_cast<const char*>(data + 1), key_length);
    std::string_view bytes(reinterpret_cast<const char*>(data + 1 + key_length), size - 1 - key_length);

    const std::string in = fuzz_directory() + "/in", out = fuzz_directory() + "/out";
    write_bytes(in, bytes);
    Buffer* b = text_state.current_buffer;
    b->flags &= ~BF_CHANGED;
    b->modes &= ~MD_CRYPT;
    b->key.clear();
    if (crypt) {
        b->modes |= MD_CRYPT;
        b->key = encipher_key(key);
    }
    file_state.lterm.clear();
    if (read_file_into_buffer(in) != TRUE) std::abort();
    std::string text = buffer_text(b);
    if (text != model_text(bytes, crypt, key)) std::abort();

    // Written and read back (with the same key): the same text.
    unlink(out.c_str());
    if (write_buffer_to_file(b, out, "w") != TRUE) std::abort();
    b->flags &= ~BF_CHANGED;
    if (read_file_into_buffer(out) != TRUE) std::abort();
    if (buffer_text(b) != text) std::abort();
    return 0;
}
