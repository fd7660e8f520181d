// The scanner: plain and MAGIC matches in both directions, where dot ends up, the
// marks around the match, the match text and the group texts.
#include <gtest/gtest.h>

#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"

namespace {

// Runs the scanner on a small buffer: setup places text, dot, modes and pattern, hunt scans from
// dot with the pattern active for that direction, and the tests then read dot, the match text, the
// groups and the marks. Setup has to come before the first hunt. Later hunts in a test go on from
// the dot the last one left, which the tests of repeated matches depend on.
class Scanner : public EditorFixture {
protected:
    // Text with "|" for dot; modes; pattern.
    void setup(std::string_view text_with_bar, int modes, std::string_view pattern) {
        std::string text(text_with_bar);
        size_t bar = text.find('|');
        // The bar is taken out before the text reaches the buffer, so it is never searched.
        // Without a bar, dot stays where set_current_text leaves it.
        if (bar != std::string::npos) text.erase(bar, 1);
        set_current_text(text);
        set_modes(modes);
        if (bar != std::string::npos) {
            int line = 1;
            size_t start = 0;
            for (size_t i = 0; i < bar; ++i)
                if (text[i] == '\n') {
                    ++line;
                    start = i + 1;
                }
            dot_to(line, static_cast<int32_t>(bar - start));
        }
        // The modes must be set by now, because use_pattern compiles the pattern only when the
        // buffer is in MAGIC mode.
        ASSERT_EQ(use_pattern(pattern), TRUE);
    }
    int hunt(int direction, int n = 1) {
        // With these arguments a forward hunt leaves dot after the match and a reverse hunt leaves
        // it at the match's start.
        return scan_for_match(active_pattern(direction), direction, direction == FORWARD, n);
    }
};

struct HuntCase {
    const char* text;     // "|" marks dot
    int modes;
    const char* pattern;
    int direction;
    int n;
    int status;
    const char* after;    // text with "|" at dot afterwards
    // The matched text, with "\r" for a line end; empty when nothing was found.
    const char* match;
};

constexpr int M = MD_MAGIC, E = MD_EXACT;

TEST_F(Scanner, FindsWhatTheRulesSay) {
    // With n above 1, the next attempt starts one character beyond the last match. In "ababab" the
    // first "ab" ends at 2, the next try starts at 3, and the match found is the one at 4. In
    // "aaaa" only one "a" is left from 3, so the hunt fails, but dot and match text keep the first
    // match. A negated class can take a line end, which is why "a[^a]" ends on the next line.
    const HuntCase cases[] = {
        {"|xABCx\n", 0, "abc", FORWARD, 1, TRUE, "xABC|x\n", "ABC"},
        {"|xABCx\n", E, "abc", FORWARD, 1, FALSE, "|xABCx\n", ""},
        {"|xABCx\n", M, "abc", FORWARD, 1, TRUE, "xABC|x\n", "ABC"},
        {"|abc\ndef\n", 0, "c\rd", FORWARD, 1, TRUE, "abc\nd|ef\n", "c\rd"},
        {"|abc\ndef\n", M, "c\rd", FORWARD, 1, TRUE, "abc\nd|ef\n", "c\rd"},
        {"|a$b ab\n", M, "b$", FORWARD, 1, TRUE, "a$b ab|\n", "b"},
        {"|a$b ab\n", M, "a$b", FORWARD, 1, TRUE, "a$b| ab\n", "a$b"},
        {"|a$b ab\n", 0, "b$", FORWARD, 1, FALSE, "|a$b ab\n", ""},
        {"|ababab\n", 0, "ab", FORWARD, 2, TRUE, "ababab|\n", "ab"},
        {"|aaaa\n", 0, "aa", FORWARD, 2, FALSE, "aa|aa\n", "aa"},
        {"|xB\n", M, "[a-c]", FORWARD, 1, TRUE, "xB|\n", "B"},
        {"|xB\n", M | E, "[a-c]", FORWARD, 1, FALSE, "|xB\n", ""},
        {"|aa\nb\n", M, "a[^a]", FORWARD, 1, TRUE, "aa\n|b\n", "a\r"},
        {"|zabbbcz\n", M, "\\(ab*\\)c", FORWARD, 1, TRUE, "zabbbc|z\n", "abbbc"},
        {"|ab\n", M, "+b", FORWARD, 1, FALSE, "|ab\n", ""},
        {"|a+b\n", M, "+b", FORWARD, 1, TRUE, "a+b|\n", "+b"},
        {"|a*b\n", M, "\\(a\\)*b", FORWARD, 1, TRUE, "a*b|\n", "a*b"},
        {"xab yab|\n", 0, "ab", REVERSE, 1, TRUE, "xab y|ab\n", "ab"},
        {"xab yab |\n", M, "a.", REVERSE, 2, TRUE, "x|ab yab \n", "ab"},
        {"one\ntwo|\n", 0, "e\rt", REVERSE, 1, TRUE, "on|e\ntwo\n", "e\rt"},
        {"foo bar|\n", M, "^f", REVERSE, 1, TRUE, "|foo bar\n", "f"},
        {"|cat concat cat\n", M, "\\<cat\\>", FORWARD, 2, TRUE, "cat concat cat|\n", "cat"},
        {"|concatenate cat\n", M, "cat\\>", FORWARD, 1, TRUE, "concatenate cat|\n", "cat"},
        {"|xaaay\n", M, "a+y", FORWARD, 1, TRUE, "xaaay|\n", "aaay"},
        {"|xaaay\n", M, "a?a?y", FORWARD, 1, TRUE, "xaaay|\n", "aay"},
        {"|ab\n", M, "a.*", FORWARD, 1, TRUE, "ab|\n", "ab"},
        {"|abc\n", 0, "abcd", FORWARD, 1, FALSE, "|abc\n", ""},
        {"|\n", 0, "a", FORWARD, 1, FALSE, "|\n", ""},
        {"|", 0, "a", FORWARD, 1, FALSE, "|", ""},
        {"|", 0, "a", REVERSE, 1, FALSE, "|", ""},
    };
    for (const HuntCase& c : cases) {
        // Each row sets text, dot, modes and pattern afresh, so an empty match expected after a
        // row that matched also shows that no old match text lingers.
        setup(c.text, c.modes, c.pattern);
        EXPECT_EQ(hunt(c.direction, c.n), c.status) << c.text << " / " << c.pattern;
        EXPECT_EQ(text_with_dot(), c.after) << c.text << " / " << c.pattern;
        EXPECT_EQ(search_match(), c.match) << c.text << " / " << c.pattern;
    }
}

TEST_F(Scanner, EmptyMatchesMakeProgress) {
    // "a*" first takes both letters and stops before "b", where it can match only empty text.
    setup("|aab\n", M, "a*");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(text_with_dot(), "aa|b\n");
    ASSERT_EQ(hunt(FORWARD), TRUE);  // the empty text before b
    EXPECT_EQ(search_match(), "");
    EXPECT_EQ(text_with_dot(), "aa|b\n");
    // That empty match is not found again in place: the next hunt moves on.
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(text_with_dot(), "aab|\n");
    EXPECT_EQ(hunt(FORWARD), FALSE);
    EXPECT_EQ(text_with_dot(), "aab|\n");
    // n = 3 walks past the empty matches instead of repeating one.
    setup("|bbb\n", M, "a*");
    // The empty matches are at offsets 0, 1 and 2, so dot ends at 2.
    ASSERT_EQ(hunt(FORWARD, 3), TRUE);
    EXPECT_EQ(text_with_dot(), "bb|b\n");
    // Backwards too.
    setup("bb|\n", M, "a*");
    // The first reverse hunt accepts the empty text at dot itself; the second has to step back to
    // offset 1.
    ASSERT_EQ(hunt(REVERSE), TRUE);
    EXPECT_EQ(text_with_dot(), "bb|\n");
    ASSERT_EQ(hunt(REVERSE), TRUE);
    EXPECT_EQ(text_with_dot(), "b|b\n");
}

TEST_F(Scanner, GroupsAndMarksInBothDirections) {
    setup("|x abbbc y\n", M, "\\(a\\(b*\\)\\)c");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match(), "abbbc");
    EXPECT_EQ(search_match_group(1), "abbb");
    EXPECT_EQ(search_match_group(2), "bbb");
    // A group number the pattern does not use gives empty text, while 10 is out of range and gives
    // no value.
    EXPECT_EQ(search_match_group(3), "");
    EXPECT_FALSE(search_match_group(10).has_value());
    // The match covers offsets 2 to 7, and marks 10 and 11 hold its two ends.
    EXPECT_EQ(search_window()->mark_offset[10], 2);
    EXPECT_EQ(search_window()->mark_offset[11], 7);
    EXPECT_EQ(search_state.match_offset, 2);

    // Offset 9 is the end of the line. Only dot moves; the pattern compiled by setup serves the
    // reverse hunt too.
    search_window()->dot_offset = 9;
    ASSERT_EQ(hunt(REVERSE), TRUE);
    EXPECT_EQ(text_with_dot(), "x |abbbc y\n");
    EXPECT_EQ(search_match_group(1), "abbb");
    EXPECT_EQ(search_match_group(2), "bbb");
    // In the order of travel: mark 10 where the reverse attempt began.
    EXPECT_EQ(search_window()->mark_offset[10], 7);
    EXPECT_EQ(search_window()->mark_offset[11], 2);
    // Unlike the marks, match_offset is the start of the match in the text, whichever way the hunt
    // went.
    EXPECT_EQ(search_state.match_offset, 2);
}

TEST_F(Scanner, GroupsAcrossLineEnds) {
    setup("|ab\ncd\n", M, "b\\([^x]*\\)d");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match(), "b\rcd");
    EXPECT_EQ(search_match_group(1), "\rc");
    // Offset 2 is the length of "ab": the group begins at the line end itself, not at the start of
    // the next line.
    EXPECT_EQ(search_state.groups[1].offset, 2);
}

TEST_F(Scanner, GreedyClosuresGiveBackOneAtATime) {
    // The first closure keeps as much as the rest allows.
    setup("|aaab\n", M, "\\(a*\\)\\(a*\\)b");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match_group(1), "aaa");
    EXPECT_EQ(search_match_group(2), "");
    // The "a+" needs one character, so the first closure gives back one of its three.
    setup("|aaab\n", M, "\\(a*\\)\\(a+\\)b");
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match_group(1), "aa");
    EXPECT_EQ(search_match_group(2), "a");
}

TEST_F(Scanner, NarrowedTextIsAllThereIs) {
    // This call serves only to install the pattern; the text is replaced next, and dot is put on
    // the header line, past the last line.
    setup("|x\n", 0, "a");
    set_current_text("abc\n");
    search_window()->dot_line = search_buffer()->header_line;
    search_window()->dot_offset = 0;
    EXPECT_EQ(hunt(FORWARD), FALSE);  // at the end: nothing after it, no wrap
    ASSERT_EQ(hunt(REVERSE), TRUE);
    EXPECT_EQ(text_with_dot(), "|abc\n");
    EXPECT_EQ(hunt(REVERSE), FALSE);  // nothing before the start
}

// Patterns that make a backtracking matcher take exponential or quadratic time, or
// recurse once per character; each must finish (no timing here: a hang fails the run).
TEST_F(Scanner, PathologicalPatternsFinish) {
    std::string as(100'000, 'a');
    // The "*" after the group is a literal, so this pattern needs "*b", which the text lacks. The
    // next two need a "b" and a "=", also absent, so no starting position can succeed.
    setup("|", M, "\\(a*\\)*b");
    set_current_text(as + "\n");
    EXPECT_EQ(hunt(FORWARD), FALSE);
    ASSERT_EQ(use_pattern("a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), TRUE);
    EXPECT_EQ(hunt(FORWARD), FALSE);
    ASSERT_EQ(use_pattern(".*.*.*=.*"), TRUE);
    EXPECT_EQ(hunt(FORWARD), FALSE);
    ASSERT_EQ(use_pattern("\\(a*\\)"), TRUE);
    // The failed hunts left dot at the start, so the group can take the whole line.
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match_group(1)->size(), as.size());

    // The most closures a pattern can hold, against the classic exponential case.
    std::string many;
    // The 40 letters that follow need the whole line, so all 40 optional ones must end up empty.
    // Trying each combination would mean up to 2^40 attempts. The pattern is 80 + 40 = 120
    // characters, checked against the limit below.
    for (int i = 0; i < 40; ++i) many += "a?";
    many += std::string(40, 'a');
    ASSERT_LE(many.size(), size_t{PATTERN_MAX});
    set_current_text(std::string(40, 'a') + "\n");
    ASSERT_EQ(use_pattern(many), TRUE);
    ASSERT_EQ(hunt(FORWARD), TRUE);
    EXPECT_EQ(search_match().size(), 40u);
}

TEST_F(Scanner, AThousandClosuresCompileAndRun) {
    // Longer than $search allows, straight into the compiler and scanner.
    std::string many;
    for (int i = 0; i < 500; ++i) many += "a?";
    many += std::string(500, 'a');
    int groups = 0;
    bool magical = false;
    std::string error;
    Pattern p = compile_pattern_text(many, groups, magical, error);
    ASSERT_FALSE(p.empty());
    // Sets MAGIC mode with an unrelated pattern. The long one is passed straight to
    // scan_for_match, since hunt would use the active pattern "x".
    setup("|", M, "x");
    set_current_text(std::string(500, 'a') + "\n");
    ASSERT_EQ(scan_for_match(p, FORWARD, true, 1), TRUE);
    EXPECT_EQ(search_match().size(), 500u);
}

TEST_F(Scanner, SindexFollowsTheCaseRule) {
    set_modes(0);
    // Positions count from 1 and 0 means not found. Case is folded here, so "LL" matches at the
    // third character; in EXACT mode below it does not.
    EXPECT_EQ(search_text_index("Hello", "LL"), 3);
    EXPECT_EQ(search_text_index("Hello", ""), 1);
    EXPECT_EQ(search_text_index("", ""), 0);
    EXPECT_EQ(search_text_index("Hello", "lo!"), 0);
    set_modes(MD_EXACT);
    EXPECT_EQ(search_text_index("Hello", "LL"), 0);
}

}  // namespace
