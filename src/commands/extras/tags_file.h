// Tags files: one record per directory whose "tags" file was opened, an index of
// where the entries of each initial begin, and the reading of entry lines as ctags
// writes them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/file_io.h"

constexpr size_t TAG_WORD_MAX = 127;      // characters of a word to tag
constexpr size_t TAG_LINE_MAX = 65536;    // a longer line of a tags file is skipped
constexpr int TAG_INDEX_SIZE = 53;        // "_", "A" to "Z", "a" to "z"

// One entry line: name TAB file TAB address, then optionally ;" and TAB-separated
// fields ("f", "kind:f", "line:12", "file:" ...). The address is a pattern
// (/^text$/ or ?^text$?, "\" escaping the next character), a line number, or a line
// number and a pattern (12;/^text$/).
struct TagEntry {
    std::string name;
    std::string file;             // as the line gives it
    std::string pattern;          // the defining line's text, escapes removed; empty: none
    bool anchored_start = false;  // the pattern began with "^"
    bool anchored_end = false;    // it ended with "$"
    int32_t line = 0;             // from a number address or a "line:" field; 0: none
};

// Reads one line (without its line end) into entry. False for a header line
// ("!_TAG_...") and for a line that is no entry; nothing of the line is trusted.
bool tag_parse_line(std::string_view text, TagEntry& entry);
// The index slot of an initial character, -1 for any other character.
int tag_index_of(int c);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct TagFile {
    std::string directory;                        // ends in "/"; "./" for the current one
    std::unique_ptr<std::FILE, FileCloser> file;  // open for the whole run
    FileIdentity identity;                        // of the file as opened
    bool indexed = false;                         // index, sorted and first_entry are set
    bool sorted = true;                           // names ascend in byte order
    long first_entry = -1;                        // position of the first entry line
    std::array<long, TAG_INDEX_SIZE> index{};     // start of each initial's entries; -1: none
};

// Where a tag-word started: back-from-tag-word goes there again.
struct TagReturn {
    std::string buffer_name;
    std::string file_name;
    int32_t line = 1;  // line number of the dot
    int32_t offset = 0;
};
constexpr size_t TAG_RETURNS_MAX = 100;  // older places are forgotten

struct TagState {
    std::vector<std::unique_ptr<TagFile>> tag_files;  // every tags file opened, oldest first
    TagFile* current_tag_file = nullptr;              // of the current buffer's directory
    TagFile* last_file = nullptr;                     // the one the last entry came from
    std::string word;                                 // the word last tagged
    long resume = -1;                                 // in last_file: the line after that entry
    bool last_tag_ok = false;                         // the last tag-word found its place
    std::vector<TagReturn> returns;                   // latest last
};
extern TagState& tag_state;  // in the editor record (top/editor_record.h)

// Makes current the tags file of the current buffer's file's directory, or of the
// nearest directory above it (up to the home directory or the root) that has one.
// FALSE when there is none; the previous one stays current then. A "tags" that is no
// regular file (a FIFO, a device) is never opened for reading: when no other is
// found, ABORT with the message "[Not a regular file: NAME]".
int find_tag_file();
void index_tag_file(TagFile& tags);
// Where the search for word starts, or -1 when no entry can have it.
long tag_search_start(const TagFile& tags, std::string_view word);
// Reads entries from position `from` for the next one named word; `next` is where
// the line after it starts. False when there is none there.
bool tag_find_entry(TagFile& tags, std::string_view word, long from, TagEntry& entry, long& next);
// The entry's file named from the current directory.
std::string tag_target_file(const TagFile& tags, const TagEntry& entry);
// One line from the file's position, its line end dropped and at most TAG_LINE_MAX
// bytes kept (too_long tells). Answers the bytes consumed: 0 at the end.
size_t tag_read_line(std::FILE* file, std::string& line, bool& too_long);
