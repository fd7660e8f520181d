// Fuzz target: the tags-file reader.
//
// Input: a word to look up, a LF, then the tags file.
// Checked: each entry line read parses into an entry whose parts come from the line;
// looking a word up through the index (sorted or not) finds exactly the entries a
// plain reading of every line finds, in file order; that for the given word and for
// the first names of the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/extras/tags_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t FILE_MAX = 200000;

struct Found {
    std::string name, file, pattern;
    int32_t line;
    bool operator==(const Found&) const = default;
};

Found found(const TagEntry& e) { return {e.name, e.file, e.pattern, e.line}; }

// Every entry of the file named word, line by line as a user would read them.
std::vector<Found> plain_lookup(const std::string& path, std::string_view word) {
    std::vector<Found> out;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) std::abort();
    std::string line;
    bool too_long = false;
    TagEntry entry;
    while (tag_read_line(f, line, too_long) > 0) {
        if (too_long || !tag_parse_line(line, entry)) continue;
        // Name and file are the first two fields of the line.
        if (entry.name.empty() || entry.file.empty() || line.compare(0, entry.name.size(), entry.name) != 0)
            std::abort();
        if (entry.name.find('\t') != std::string::npos || entry.file.find('\t') != std::string::npos)
            std::abort();
        if (entry.line < 0) std::abort();
        if (entry.name == word) out.push_back(found(entry));
    }
    std::fclose(f);
    return out;
}

std::vector<Found> indexed_lookup(TagFile& tags, std::string_view word) {
    std::vector<Found> out;
    long from = tag_search_start(tags, word);
    TagEntry entry;
    long next = -1;
    while (from >= 0 && tag_find_entry(tags, word, from, entry, next)) {
        if (next <= from) std::abort();  // always moves on
        if (tag_target_file(tags, entry).empty()) std::abort();
        out.push_back(found(entry));
        from = next;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_editor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_no_keys();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nl = input.find('\n');
    if (nl == std::string_view::npos || size - nl - 1 > FILE_MAX) return 0;
    std::string word(input.substr(0, std::min(nl, TAG_WORD_MAX)));
    std::string_view content = input.substr(nl + 1);
    const std::string path = fuzz_directory() + "/tags";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    TagFile tags;
    tags.directory = fuzz_directory() + "/";
    tags.file.reset(std::fopen(path.c_str(), "r"));
    if (!tags.file) std::abort();
    tags.index.fill(-1);
    index_tag_file(tags);

    std::vector<std::string> words{word};
    // The first names of the file, so that lookups also find things.
    for (std::string_view rest = content; words.size() < 6 && !rest.empty();) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        size_t tab = line.find('\t');
        if (tab != std::string_view::npos && tab > 0 && tab <= TAG_WORD_MAX) words.emplace_back(line.substr(0, tab));
    }
    for (const std::string& w : words) {
        // A word no index slot holds is never looked up (tag-word takes word characters).
        if (w.empty() || tag_index_of(static_cast<unsigned char>(w[0])) < 0) continue;
        if (indexed_lookup(tags, w) != plain_lookup(path, w)) std::abort();
    }
    return 0;
}
