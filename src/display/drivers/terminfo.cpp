// Reads just enough of a compiled terminfo entry (term(5)): a header of six 16-bit
// little-endian numbers, the names, booleans, numbers (16 or 32 bits), string
// offsets and the string table; then, when present, the extended part with the
// capabilities that have names of their own (BE, TS). Every offset is checked
// against the data: a bad or hostile entry gives "not found", never a crash.
#include "display/drivers/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indices in the standard string order.
constexpr int CUP = 10, CIVIS = 13, SMCUP = 28, TSL = 135, KMOUS = 355;
// ncurses writes entries of at most 32 KB; anything larger is no entry.
constexpr off_t MAX_ENTRY = 1 << 16;

// A regular file only: a FIFO, a device or a directory in its place is not read
// (opened without blocking, so a FIFO cannot hold start-up).
bool read_entry_file(const std::string& path, std::vector<unsigned char>& data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MAX_ENTRY;
    data.clear();
    while (ok) {
        unsigned char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.insert(data.end(), buf, buf + n);
        if (data.size() > static_cast<size_t>(MAX_ENTRY)) ok = false;
    }
    ::close(fd);
    return ok;
}

struct Reader {
    const unsigned char* data;
    size_t size;
    // A signed 16-bit number at `at`; false past the end.
    bool get16(size_t at, int& value) const {
        if (at > size || size - at < 2) return false;
        int v = data[at] | (data[at + 1] << 8);
        value = v >= 0x8000 ? v - 0x10000 : v;
        return true;
    }
};

// A string of a table: its offset must start a NUL-ended string inside it.
bool table_string(const Reader& r, size_t table, size_t table_size, int offset, std::string_view& out) {
    if (offset < 0 || static_cast<size_t>(offset) >= table_size) return false;
    const char* begin = reinterpret_cast<const char*>(r.data + table + offset);
    const void* nul = std::memchr(begin, 0, table_size - static_cast<size_t>(offset));
    if (!nul) return false;
    out = std::string_view(begin, static_cast<size_t>(static_cast<const char*>(nul) - begin));
    return true;
}

bool is_osc(std::string_view s) { return s.size() >= 2 && s[0] == '\x1b' && s[1] == ']'; }

// The extended part at `at`: BE and TS among the named strings. Problems there only
// mean the two are not known.
void read_extended(const Reader& r, size_t at, int number_size, TerminfoEntry& e) {
    if (at % 2) ++at;
    int bools, numbers, strings, offsets, table_size;
    if (!r.get16(at, bools) || !r.get16(at + 2, numbers) || !r.get16(at + 4, strings) ||
        !r.get16(at + 6, offsets) || !r.get16(at + 8, table_size))
        return;
    if (bools < 0 || numbers < 0 || strings < 0 || table_size < 0 || offsets < strings + bools + numbers + strings)
        return;
    at += 10 + static_cast<size_t>(bools);
    if (at % 2) ++at;
    at += static_cast<size_t>(numbers) * number_size;
    size_t offsets_at = at;
    size_t table = offsets_at + 2 * static_cast<size_t>(offsets);
    if (table > r.size || r.size - table < static_cast<size_t>(table_size)) return;
    size_t size = static_cast<size_t>(table_size);
    // The names follow the string values, which are stored one after another.
    size_t names = 0;
    std::vector<std::string_view> values(static_cast<size_t>(strings));
    for (int i = 0; i < strings; ++i) {
        int offset = -1;
        r.get16(offsets_at + 2 * static_cast<size_t>(i), offset);
        if (offset < 0) continue;
        if (!table_string(r, table, size, offset, values[static_cast<size_t>(i)])) return;
        names += values[static_cast<size_t>(i)].size() + 1;
    }
    if (names > size) return;
    for (int i = 0; i < strings; ++i) {
        int offset = -1;
        r.get16(offsets_at + 2 * static_cast<size_t>(strings + bools + numbers + i), offset);
        std::string_view name;
        if (offset < 0 || !table_string(r, table + names, size - names, offset, name)) continue;
        std::string_view value = values[static_cast<size_t>(i)];
        if (value.empty()) continue;
        if (name == "BE") e.bracketed_paste = true;
        if (name == "TS" && is_osc(value)) e.title = true;
    }
}

}  // namespace

TerminfoEntry terminfo_parse(const unsigned char* data, size_t size) {
    TerminfoEntry e;
    Reader r{data, size};
    int magic, names, bools, numbers, strings, table_size;
    if (!r.get16(0, magic) || !r.get16(2, names) || !r.get16(4, bools) || !r.get16(6, numbers) ||
        !r.get16(8, strings) || !r.get16(10, table_size))
        return e;
    if (magic != 0432 && magic != 01036) return e;
    if (names < 0 || bools < 0 || numbers < 0 || strings < 0 || table_size < 0) return e;
    int number_size = magic == 01036 ? 4 : 2;
    size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(bools);
    if (at % 2) ++at;
    at += static_cast<size_t>(numbers) * number_size;
    size_t offsets_at = at;
    size_t table = offsets_at + 2 * static_cast<size_t>(strings);
    if (table > size || size - table < static_cast<size_t>(table_size)) return e;
    e.found = true;
    auto has = [&](int index, std::string_view* value = nullptr) {
        int offset;
        std::string_view s;
        if (index >= strings || !r.get16(offsets_at + 2 * static_cast<size_t>(index), offset)) return false;
        if (!table_string(r, table, static_cast<size_t>(table_size), offset, s) || s.empty()) return false;
        if (value) *value = s;
        return true;
    };
    e.cursor_addressing = has(CUP);
    e.cursor_visibility = has(CIVIS);
    e.alternate_screen = has(SMCUP);
    e.mouse = has(KMOUS);
    std::string_view tsl;
    e.title = has(TSL, &tsl) && is_osc(tsl);
    read_extended(r, table + static_cast<size_t>(table_size), number_size, e);
    return e;
}

TerminfoEntry terminfo_entry(std::string_view term) {
    // A name that could leave the directories, or that no file can have.
    if (term.empty() || term.size() > 255 || term.front() == '.') return {};
    for (char c : term)
        if (c == '/' || static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return {};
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
    for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"})
        dirs.emplace_back(d);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));
    std::vector<unsigned char> data;
    for (const std::string& dir : dirs) {
        for (const std::string& sub : {std::string(1, term.front()), std::string(hex)}) {
            std::string path = dir + "/" + sub + "/" + std::string(term);
            if (access(path.c_str(), F_OK) != 0) continue;
            // The first entry that exists decides, as for curses.
            if (!read_entry_file(path, data)) return {};
            return terminfo_parse(data.data(), data.size());
        }
    }
    return {};
}

CursorAddressing terminfo_cursor_addressing(std::string_view term) {
    TerminfoEntry e = terminfo_entry(term);
    if (!e.found) return CursorAddressing::unknown;
    return e.cursor_addressing ? CursorAddressing::yes : CursorAddressing::no;
}
