// Finding, indexing and reading tags files.
#include "commands/extras/tags_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "ground/status.h"
#include "ground/message.h"
#include "text/buffer.h"


namespace {

namespace fs = std::filesystem;

constexpr std::string_view HEADER_PREFIX = "!_TAG_";
constexpr std::string_view SORTED_HEADER = "!_TAG_FILE_SORTED\t";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a line number; false when there is none or it is too large.
bool read_number(std::string_view text, size_t& i, int32_t& number) {
    size_t start = i;
    int64_t n = 0;
    while (i < text.size() && is_digit(text[i])) {
        n = n * 10 + (text[i] - '0');
        if (n > INT32_MAX) return false;
        ++i;
    }
    number = static_cast<int32_t>(n);
    return i > start;
}

// A pattern from its opening delimiter to its closing one.
bool read_pattern(std::string_view text, size_t& i, TagEntry& entry) {
    char delimiter = text[i++];
    if (i < text.size() && text[i] == '^') {
        entry.anchored_start = true;
        ++i;
    }
    bool last_escaped = false;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            entry.pattern += text[i + 1];
            last_escaped = true;
            i += 2;
            continue;
        }
        ++i;
        if (c == delimiter) {
            if (!entry.pattern.empty() && entry.pattern.back() == '$' && !last_escaped) {
                entry.pattern.pop_back();
                entry.anchored_end = true;
            }
            return true;
        }
        entry.pattern += c;
        last_escaped = false;
    }
    return false;  // no closing delimiter
}

// The fields after ;" : only "line:" is used.
void read_fields(std::string_view fields, TagEntry& entry) {
    while (!fields.empty()) {
        size_t tab = fields.find('\t');
        std::string_view field = fields.substr(0, tab);
        fields = tab == std::string_view::npos ? std::string_view{} : fields.substr(tab + 1);
        if (field.substr(0, 5) != "line:" || entry.line != 0) continue;
        size_t i = 5;
        int32_t n = 0;
        if (read_number(field, i, n) && i == field.size()) entry.line = n;
    }
}

// The directory as text ending in "/", "." as "./".
std::string directory_text(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    if (s.empty() || s == ".") return "./";
    if (s.back() != '/') s += '/';
    return s;
}

std::string without_trailing_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The directory of the current buffer's file, then each one above it up to the home
// directory (when the file lies below it) or the root. Texts stay relative when the
// file name is, so the names of the files that entries give read as the user wrote them.
std::vector<std::string> tag_directories() {
    const Buffer* b = text_state.current_buffer;
    std::string name = b ? b->file_name : std::string();
    size_t slash = name.rfind('/');
    std::string start = slash == std::string::npos ? "./" : name.substr(0, slash + 1);
    std::vector<std::string> dirs{start};
    std::error_code ec;
    fs::path here = fs::absolute(start, ec);
    if (ec) return dirs;
    std::string at = without_trailing_slash(here.lexically_normal().string());
    const char* home_env = std::getenv("HOME");
    std::string home = home_env && *home_env
                           ? without_trailing_slash(fs::path(home_env).lexically_normal().string())
                           : std::string();
    std::string up = start;
    while (at != "/" && at != home && !at.empty()) {
        up += "../";
        dirs.push_back(directory_text(up));
        at = without_trailing_slash(fs::path(at).parent_path().string());
    }
    return dirs;
}

bool same_identity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.mtime_ns == b.mtime_ns;
}

// Opens dir + "tags" when it is a readable regular file. The open does not wait: a
// FIFO of that name (planted in a checkout) would block it until a writer comes.
// A name that is there but no regular file is put in `refused`.
std::FILE* open_tags(const std::string& directory, FileIdentity& identity,
                     std::string* refused = nullptr) {
    std::string path = directory + "tags";
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (refused && refused->empty()) *refused = path;
        ::close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "r");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return f;
}

// A tags file written again since it was opened (ctags run once more) is opened
// afresh: the remembered positions belong to the old text.
void reopen_if_rewritten(TagFile& tags) {
    FileIdentity now;
    if (!file_identity_of(tags.directory + "tags", now) || same_identity(now, tags.identity)) return;
    FileIdentity opened;
    std::FILE* f = open_tags(tags.directory, opened);
    if (!f) return;  // the open one still reads as before
    tags.file.reset(f);
    tags.identity = opened;
    tags.indexed = false;
    if (tag_state.last_file == &tags) tag_state.last_tag_ok = false;
}

TagFile* record_for(const std::string& directory) {
    for (auto& t : tag_state.tag_files)
        if (t->directory == directory) return t.get();
    return nullptr;
}

}  // namespace

int tag_index_of(int c) {
    if (c == '_') return 0;
    if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 27 + (c - 'a');
    return -1;
}

bool tag_parse_line(std::string_view text, TagEntry& entry) {
    entry = TagEntry{};
    if (text.substr(0, HEADER_PREFIX.size()) == HEADER_PREFIX) return false;
    size_t name_end = text.find('\t');
    if (name_end == std::string_view::npos || name_end == 0) return false;
    size_t file_end = text.find('\t', name_end + 1);
    if (file_end == std::string_view::npos || file_end == name_end + 1) return false;
    entry.name = text.substr(0, name_end);
    entry.file = text.substr(name_end + 1, file_end - name_end - 1);
    // The address: a pattern may hold tabs of the defining line, so it is read to its
    // closing delimiter, not to the next tab.
    std::string_view address = text.substr(file_end + 1);
    size_t i = 0;
    bool any = false;
    if (i < address.size() && is_digit(address[i])) {
        if (!read_number(address, i, entry.line)) return false;
        any = true;
        if (i + 1 < address.size() && address[i] == ';' && (address[i + 1] == '/' || address[i + 1] == '?'))
            ++i;
    }
    if (i < address.size() && (address[i] == '/' || address[i] == '?')) {
        if (!read_pattern(address, i, entry)) return false;
        any = true;
    }
    if (!any) return false;
    std::string_view rest = address.substr(i);
    if (rest.substr(0, 2) == ";\"") {
        rest.remove_prefix(2);
        if (!rest.empty() && rest.front() == '\t') rest.remove_prefix(1);
        read_fields(rest, entry);
    }
    return true;
}

size_t tag_read_line(std::FILE* file, std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    size_t consumed = 0;
    int c;
    while ((c = std::getc(file)) != EOF) {
        ++consumed;
        if (c == '\n') break;
        if (line.size() < TAG_LINE_MAX) line += static_cast<char>(c);
        else too_long = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return consumed;
}

int find_tag_file() {
    std::string refused;
    for (const std::string& directory : tag_directories()) {
        if (TagFile* known = record_for(directory)) {
            reopen_if_rewritten(*known);
            tag_state.current_tag_file = known;
            return TRUE;
        }
        FileIdentity identity;
        std::FILE* f = open_tags(directory, identity, &refused);
        if (!f) continue;
        try {
            auto tags = std::make_unique<TagFile>();
            tags->directory = directory;
            tags->file.reset(f);
            tags->identity = identity;
            tags->index.fill(-1);
            tag_state.tag_files.push_back(std::move(tags));
        } catch (const std::bad_alloc&) {
            std::fclose(f);
            write_message("[OUT OF MEMORY]");
            return FALSE;
        }
        tag_state.current_tag_file = tag_state.tag_files.back().get();
        return TRUE;
    }
    if (!refused.empty()) {
        write_message("[Not a regular file: %s]", refused);
        return ABORT;
    }
    return FALSE;
}

void index_tag_file(TagFile& tags) {
    if (tags.indexed) return;
    write_message("[Indexing 'tags' file, please wait...]");
    tags.index.fill(-1);
    tags.sorted = true;
    tags.first_entry = -1;
    std::FILE* f = tags.file.get();
    std::rewind(f);
    std::string line, previous_name;
    bool too_long = false;
    long at = 0;
    for (size_t consumed; (consumed = tag_read_line(f, line, too_long)) > 0; at += static_cast<long>(consumed)) {
        if (too_long) continue;
        if (line.substr(0, HEADER_PREFIX.size()) == HEADER_PREFIX) {
            // "2" is a case-folded order, "0" none: neither is byte order.
            if (line.substr(0, SORTED_HEADER.size()) == SORTED_HEADER)
                tags.sorted = tags.sorted && line.substr(SORTED_HEADER.size(), 1) == "1";
            continue;
        }
        if (tags.first_entry < 0) tags.first_entry = at;
        // The first line of each initial: in a sorted file its entries follow it.
        int slot = line.empty() ? -1 : tag_index_of(static_cast<unsigned char>(line[0]));
        if (slot >= 0 && tags.index[slot] < 0) tags.index[slot] = at;
        std::string_view name = std::string_view(line).substr(0, line.find('\t'));
        if (name < previous_name) tags.sorted = false;
        previous_name = name;
    }
    std::clearerr(f);
    tags.indexed = true;
}

long tag_search_start(const TagFile& tags, std::string_view word) {
    int slot = word.empty() ? -1 : tag_index_of(static_cast<unsigned char>(word[0]));
    if (slot < 0 || tags.index[slot] < 0) return -1;
    // Out of order, the entries of an initial may lie anywhere: all are read.
    return tags.sorted ? tags.index[slot] : tags.first_entry;
}

bool tag_find_entry(TagFile& tags, std::string_view word, long from, TagEntry& entry, long& next) {
    std::FILE* f = tags.file.get();
    if (from < 0 || std::fseek(f, from, SEEK_SET) != 0) return false;
    std::string line;
    bool too_long = false;
    long at = from;
    for (size_t consumed; (consumed = tag_read_line(f, line, too_long)) > 0;) {
        at += static_cast<long>(consumed);
        if (too_long || !tag_parse_line(line, entry)) continue;
        int order = std::string_view(entry.name).compare(word);
        if (order == 0) {
            next = at;
            return true;
        }
        if (order > 0 && tags.sorted) break;
    }
    std::clearerr(f);
    return false;
}

std::string tag_target_file(const TagFile& tags, const TagEntry& entry) {
    if (entry.file.front() == '/' || tags.directory == "./") return entry.file;
    return tags.directory + entry.file;
}
