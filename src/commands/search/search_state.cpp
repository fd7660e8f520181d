// The search state record and the accessors the macro language reads and sets it by.
#include <algorithm>

#include "commands/search/search.h"


// Setters and getters work on the one shared search_state, and whatever is derived from the search
// text is rebuilt when that text changes. A new search text is cut to PATTERN_MAX, then
// build_skip_tables remakes the reversed text and both plain patterns and raises the generation,
// and free_magic_pattern runs last. A reset ends in the same rebuild, so its generation is one
// above the old one.
void search_reset() {
    // The generation only grows: programs cached for an earlier state never match.
    uint64_t generation = search_state.generation;
    search_state = SearchState{};
    search_state.generation = generation;
    build_skip_tables();
}

// The derived fields are copies of the search text, so this must run again after each change to
// it, an empty text included.
void build_skip_tables() {
    SearchState& s = search_state;
    s.reverse_search.assign(s.search.rbegin(), s.search.rend());
    PatternElement forward, reverse;
    forward.kind = reverse.kind = PAT_SKIP_LITERAL;
    forward.text = s.search;
    reverse.text = s.reverse_search;
    s.plain_forward = {forward, PatternElement{}};
    s.plain_reverse = {reverse, PatternElement{}};
    ++s.generation;
}

const std::string& search_pattern() { return search_state.search; }

void set_search_pattern(std::string_view text) {
    search_state.search = std::string(text.substr(0, PATTERN_MAX));
    build_skip_tables();
    free_magic_pattern();
}

int search_point() { return search_state.searchpnt; }

void set_search_point(int value) { search_state.searchpnt = value >= 0 && value <= 2 ? value : 0; }

const std::string& search_match() { return search_state.match; }

std::optional<std::string_view> search_match_group(int n) {
    // Group numbers run from 0 to MAX_GROUPS inclusive. The view returned borrows the state's
    // string and is good only until that string changes.
    if (n < 0 || n > MAX_GROUPS) return std::nullopt;
    if (n == 0) return std::string_view(search_state.match);
    return std::string_view(search_state.group_text[n]);
}

int search_group_count() { return search_state.group_count; }

const std::string& replace_pattern() { return search_state.replace; }

void set_replace_pattern(std::string_view text) {
    search_state.replace = std::string(text.substr(0, PATTERN_MAX));
    discard_replacement();
}

// The position is one-based so that 0 can mean no match: "c" in "abc" matches at i = 2 and gives
// 3. An empty pattern gives 1 in any text that is not empty.
int search_text_index(std::string_view text, std::string_view pattern) {
    if (text.empty()) return 0;
    if (pattern.size() > text.size()) return 0;
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        bool equal = true;
        for (size_t k = 0; k < pattern.size() && equal; ++k) equal = chars_equal(text[i + k], pattern[k]);
        if (equal) return static_cast<int>(i + 1);
    }
    return 0;
}
