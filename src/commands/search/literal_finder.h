// Finds the next place a literal text occurs, in either direction, a line at a time;
// a text without line ends is looked for with a vector filter on two of its bytes.
#pragma once
#include <string>
#include <string_view>

#include "commands/search/buffer_cursor.h"

struct LiteralFinder {
    std::string text;          // in text order
    std::string folded;        // text through the case fold
    CaseFold fold;
    bool spans_lines = false;  // holds a 13, so may match across a line end
    bool vector_filter = false;  // the first and last bytes each have at most two case forms
    unsigned char first[2] = {0, 0};
    unsigned char last[2] = {0, 0};
};

LiteralFinder make_literal_finder(std::string_view text, const CaseFold& fold);

enum class FindResult { found, not_found, interrupted };

// Moves `at` to the first attempt start, at or beyond it in the direction, where the
// text matches: forward the text begins there, reverse it ends there. The count of
// `at` grows by the characters passed.
FindResult find_literal(const LiteralFinder& finder, Cursor& at, const Line* header, int direction);
// True when the text matches reading from `at` in the direction; `at` then lies past it.
bool literal_matches_at(const LiteralFinder& finder, Cursor& at, const Line* header, int direction);
