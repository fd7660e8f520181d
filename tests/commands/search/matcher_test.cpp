// The matcher's line filter (a literal every match holds lets lines without it be
// passed over) against the same program run without it: from every position of a
// text of several lines, in both directions, both find the same match.
#include <gtest/gtest.h>

#include <random>

#include "commands/search/matcher.h"
#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"

namespace {

class MatcherFilter : public EditorFixture {};

struct Found {
    FindResult result;
    int64_t start = -1, end = -1;
    bool operator==(const Found&) const = default;
};

Found find_from(const Program& program, Line* line, int32_t offset) {
    MatchSpan span;
    Cursor from{line, offset, 0};
    FindResult r = find_match(program, from, search_buffer()->header_line, span);
    if (r != FindResult::found) return {r};
    return {r, span.start.count, span.end.count};
}

// Patterns with a literal that is not their prefix; some with something before it
// that can take a line end, where no filter may be used.
const char* const patterns[] = {
    "[a-z]+ing\\>", "[a-z]*q",     "[0-9]q",       "x*y?zz",     "[^x]ab",  "\\<[a-z]*ab\\>",
    ".*ba",         "[ab]*\\(ab\\)c", "a?b?c?abc",  "[a-z]*AB",   "$ab",     "[^ ]*b a",
    "\\(q\\)[a-z]*", "[0-9]+\\.5", "a*b$",         "^[a-z]*zz",
};

TEST_F(MatcherFilter, FindsWhatTheUnfilteredProgramFinds) {
    std::mt19937 random(7);
    const char* pieces[] = {"ab", "abc", "q", "ing", "sing", "zz", "AB", "b a", "x", "1.5", " ", "ba", "7q"};
    std::string text;
    for (int line = 0; line < 40; ++line) {
        int count = static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        text += '\n';
    }
    set_current_text(text);
    for (bool exact : {false, true}) {
        CaseFold fold;
        for (int c = 0; c < 256; ++c)
            fold.fold[c] = static_cast<unsigned char>(exact || c < 'A' || c > 'Z' ? c : c + 32);
        for (const char* source : patterns) {
            int groups = 0;
            bool magical = false;
            std::string error;
            Pattern forward = compile_pattern_text(source, groups, magical, error);
            ASSERT_FALSE(forward.empty()) << source << ": " << error;
            Pattern reverse = reverse_pattern(forward);
            for (int direction : {FORWARD, REVERSE}) {
                Program filtered = build_program(direction == FORWARD ? forward : reverse, direction, exact, fold);
                Program plain = filtered;
                plain.has_required = false;
                for (Line* l = search_buffer()->header_line->next; l != search_buffer()->header_line; l = l->next)
                    for (int32_t offset = 0; offset <= l->used; ++offset)
                        ASSERT_EQ(find_from(filtered, l, offset), find_from(plain, l, offset))
                            << source << (direction == FORWARD ? " forward" : " reverse")
                            << (exact ? " exact" : "") << " from line \"" << l->view() << "\" at " << offset;
            }
        }
    }
}

// Forward, the filter is used where it may be, and only there.
TEST_F(MatcherFilter, UsedOnlyWhereAMatchBeginsOnTheLiteralsLine) {
    struct Case {
        const char* pattern;
        bool filtered;
    } cases[] = {
        {"[a-z]+ing\\>", true}, {"[a-z]*q", true}, {"[^x]ab", false}, {".*ba", true},
        {"abc", false},  // a prefix already does the filtering
        {"[^ ]*b a", false}, {"[0-9]+\\.5", true}, {"[a-z]*", false},
    };
    CaseFold fold;
    for (int c = 0; c < 256; ++c) fold.fold[c] = static_cast<unsigned char>(c);
    for (const Case& c : cases) {
        int groups = 0;
        bool magical = false;
        std::string error;
        Pattern forward = compile_pattern_text(c.pattern, groups, magical, error);
        EXPECT_EQ(build_program(forward, FORWARD, true, fold).has_required, c.filtered) << c.pattern;
    }
}

}  // namespace
