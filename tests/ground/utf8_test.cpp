// Characters of byte texts read as UTF-8: which sequences are one character, and
// the boundaries every layer steps by.
#include "ground/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(Utf8, SequenceLengths) {
    struct Case {
        std::string bytes;
        int length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},                 // é
        {"\xCE\xB1", 2},                 // α
        {"\xE4\xB8\xAD", 3},             // 中
        {"\xF0\x9F\x98\x80", 4},         // 😀
        {"\xF4\x8F\xBF\xBF", 4},         // U+10FFFF
        {"\xEF\xBF\xBD", 3},             // U+FFFD itself
        {"\xC2\x80", 2},                 // U+0080, a C1 code but a valid sequence
        {"\x80", 0},                     // a stray continuation
        {"\xC0\x80", 0},                 // overlong NUL
        {"\xC1\xBF", 0},                 // overlong
        {"\xE0\x80\x80", 0},             // overlong three-byte form
        {"\xE0\x9F\xBF", 0},
        {"\xED\xA0\x80", 0},             // a surrogate
        {"\xF0\x80\x80\x80", 0},         // overlong four-byte form
        {"\xF4\x90\x80\x80", 0},         // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC3", 0},                     // cut at the end of the text
        {"\xE4\xB8", 0},
        {"\xC3\x41", 0},                 // the continuation is missing
        {"\xE4\xB8\x41", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_sequence_length(c.bytes, 0), c.length) << c.bytes;
}

TEST(Utf8, DecodeAndAppendRoundTrip) {
    for (char32_t c : {U'a', U'\u00E9', U'\u4E2D', U'\U0001F600', U'\U0010FFFF', U'\u0080'}) {
        std::string bytes;
        utf8_append(bytes, c);
        int length = 0;
        EXPECT_EQ(utf8_decode_at(bytes, 0, length), c);
        EXPECT_EQ(static_cast<size_t>(length), bytes.size());
    }
}

// "a", "é", a stray continuation, "中", a bad lead before "b", a cut sequence at the end.
const std::string mixed = "a\xC3\xA9\x80\xE4\xB8\xAD\xC3" "b\xF0\x9F\x98";

TEST(Utf8, BoundariesOfMixedText) {
    std::vector<size_t> starts = {0, 1, 3, 4, 7, 8, 9, 10, 11};
    std::vector<size_t> got;
    for (size_t i = 0; i < mixed.size(); i = char_next(mixed, i, true)) got.push_back(i);
    EXPECT_EQ(got, starts);
    for (size_t i = 0; i <= mixed.size(); ++i) {
        bool boundary = i == mixed.size() || std::find(starts.begin(), starts.end(), i) != starts.end();
        EXPECT_EQ(char_boundary(mixed, i, true), boundary) << i;
    }
    EXPECT_EQ(char_start(mixed, 2, true), 1u);  // inside é
    EXPECT_EQ(char_start(mixed, 6, true), 4u);  // inside 中
    EXPECT_EQ(char_previous(mixed, 7, true), 4u);
    EXPECT_EQ(char_previous(mixed, 4, true), 3u);
    EXPECT_EQ(char_previous(mixed, 13, true), 12u);  // the cut sequence is three bytes of their own
    // Byte mode: every byte is a character.
    EXPECT_EQ(char_next(mixed, 1, false), 2u);
    EXPECT_TRUE(char_boundary(mixed, 2, false));
}

TEST(Utf8, RandomBytesSplitIntoCharactersWithoutLoss) {
    std::mt19937 rng(14);
    const unsigned char pool[] = {'a', ' ', 0x80, 0xA9, 0xBF, 0xC2, 0xC3, 0xE0, 0xE4, 0xED, 0xF0, 0xF4, 0xFF, 0x9F};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int length = static_cast<int>(rng() % 12);
        for (int i = 0; i < length; ++i) text += static_cast<char>(pool[rng() % sizeof pool]);
        // Forward steps cover every byte once; backward steps meet the same boundaries.
        std::vector<size_t> forward, backward;
        for (size_t i = 0; i < text.size(); i = char_next(text, i, true)) forward.push_back(i);
        for (size_t i = text.size(); i > 0;) backward.insert(backward.begin(), i = char_previous(text, i, true));
        ASSERT_EQ(forward, backward) << text;
        for (size_t i = 0; i < text.size(); ++i) {
            size_t s = char_start(text, i, true);
            ASSERT_TRUE(char_boundary(text, s, true));
            ASSERT_GT(char_next(text, s, true), i) << text << " at " << i;
        }
    }
}

}  // namespace
