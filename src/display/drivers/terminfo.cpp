// Reads just enough of a compiled terminfo entry to find the cup capability:
// header of six 16-bit little-endian numbers, names, booleans, numbers (16 or 32
// bits), string offsets, string table. cup is string number 10.
#include "display/drivers/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int CUP_INDEX = 10;

// A regular file only, opened without waiting: a FIFO under ~/.terminfo would
// block the start-up.
bool read_file(const std::string& path, std::vector<unsigned char>& data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    data.clear();
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() < 1 << 20)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

int get16(const std::vector<unsigned char>& d, size_t at) {
    if (at + 1 >= d.size()) return -1;
    int v = d[at] | (d[at + 1] << 8);
    return v >= 0x8000 ? v - 0x10000 : v;
}

CursorAddressing entry_has_cup(const std::vector<unsigned char>& d) {
    int magic = get16(d, 0);
    if (magic != 0432 && magic != 01036) return CursorAddressing::unknown;
    int number_size = magic == 01036 ? 4 : 2;
    int names = get16(d, 2), bools = get16(d, 4), numbers = get16(d, 6), strings = get16(d, 8);
    if (names < 0 || bools < 0 || numbers < 0 || strings < 0) return CursorAddressing::unknown;
    size_t at = 12 + static_cast<size_t>(names) + bools;
    if (at % 2) ++at;
    at += static_cast<size_t>(numbers) * number_size;
    if (strings <= CUP_INDEX) return CursorAddressing::no;
    size_t cup_at = at + 2 * CUP_INDEX;
    if (cup_at + 1 >= d.size()) return CursorAddressing::unknown;
    int offset = get16(d, cup_at);
    return offset >= 0 ? CursorAddressing::yes : CursorAddressing::no;
}

}  // namespace

CursorAddressing terminfo_cursor_addressing(std::string_view term) {
    if (term.empty() || term.find('/') != std::string_view::npos || term.front() == '.')
        return CursorAddressing::unknown;
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.push_back(t);
    if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
        std::string_view rest = list;
        while (true) {
            auto colon = rest.find(':');
            std::string_view part = rest.substr(0, colon);
            if (!part.empty()) dirs.emplace_back(part);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                          "/usr/lib/terminfo"})
        dirs.emplace_back(d);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));
    std::vector<unsigned char> data;
    for (const std::string& dir : dirs) {
        for (const std::string& sub : {std::string(1, term.front()), std::string(hex)}) {
            if (read_file(dir + "/" + sub + "/" + std::string(term), data))
                return entry_has_cup(data);
        }
    }
    return CursorAddressing::unknown;
}
