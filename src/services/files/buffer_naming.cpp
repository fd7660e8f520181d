// Buffer names from file names, and which buffer already holds a file.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/files/buffer_naming.h"
#include "services/files/file_io.h"
#include "text/buffer.h"

namespace {

// Cuts a name to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cut_name(std::string_view name, size_t limit) {
    if (name.size() <= limit) return std::string(name);
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) end--;
    return std::string(name.substr(0, end));
}

// The absolute path of a name whose last component may not exist yet.
std::string canonical_name(const std::string& name) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) return resolved;
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!realpath(dir.c_str(), resolved)) return name;
    std::string out = resolved;
    if (out.back() != '/') out += '/';
    return out + base;
}

}  // namespace

std::string make_buffer_name(std::string_view file_name) {
    // On Linux ";" is an ordinary file-name character, so it ends nothing here.
    size_t slash = file_name.rfind('/');
    std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    return cut_name(base, BUFFER_NAME_MAX);
}

void make_unique_buffer_name(std::string& name) {
    while (find_buffer(name, false, 0)) {
        if (!name.empty() && name.back() >= '0' && name.back() <= '8') {
            name.back()++;
        } else if (name.size() < BUFFER_NAME_MAX) {
            name += '0';
        } else {
            // A full-length name cannot grow: its end becomes a counter instead.
            std::string base = name;
            for (unsigned long k = 0;; k++) {
                std::string digits = std::to_string(k);
                name = cut_name(base, BUFFER_NAME_MAX - digits.size()) + digits;
                if (!find_buffer(name, false, 0)) return;
            }
        }
    }
}

bool same_file(const std::string& a, const std::string& b) {
    if (a == b) return true;
    FileIdentity ia, ib;
    bool ea = file_identity_of(a, ia), eb = file_identity_of(b, ib);
    if (ea || eb) return ea && eb && ia.device == ib.device && ia.inode == ib.inode;
    return canonical_name(a) == canonical_name(b);
}

Buffer* find_file_buffer(const std::string& file_name) {
    if (file_name.empty()) return nullptr;
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        if ((b->flags & BF_INVISIBLE) || b->file_name.empty()) continue;
        if (same_file(b->file_name, file_name)) return b;
    }
    return nullptr;
}

void remember_file_identity(Buffer* buffer, const std::string& file_name) {
    FileIdentity id;
    if (!file_identity_of(file_name, id)) {
        buffer->file_identity_name.clear();
        buffer->file_size = -1;
        return;
    }
    buffer->file_device = id.device;
    buffer->file_inode = id.inode;
    buffer->file_mtime_ns = id.mtime_ns;
    buffer->file_size = id.size;
    buffer->file_identity_name = file_name;
}
