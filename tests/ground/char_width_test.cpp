// Columns of Unicode characters from the generated table.
#include "ground/char_width.h"

#include <gtest/gtest.h>

namespace {

TEST(CharWidth, TableCases) {
    struct Case {
        char32_t c;
        int width;
    } cases[] = {
        {U'a', 1},        {U'\u00E9', 1},     {U'\u00AD', 1},      // soft hyphen, drawn as "-"
        {U'\u03B1', 1},   {U'\u0416', 1},     {U'\u0301', 0},      // combining acute
        {U'\u20DD', 0},   {U'\u200B', 0},     {U'\u200D', 0},      // enclosing circle, ZWSP, ZWJ
        {U'\uFEFF', 0},   {U'\uFE0F', 0},     {U'\u4E2D', 2},      // BOM, VS16, 中
        {U'\u3042', 2},   {U'\uAC00', 2},     {U'\u1100', 2},      // あ, 가, choseong
        {U'\u1160', 0},   {U'\u11A8', 0},     {U'\uFF21', 2},      // jungseong, jongseong, Ａ
        {U'\uFF61', 1},   {U'\u3000', 2},     {U'\U0001F600', 2},  // halfwidth ｡, ideographic space
        {U'\U0001F44D', 2}, {U'\U0001F3FB', 2}, {U'\U00020000', 2},
        {U'\U0001FAE8', 2}, {U'\U00031350', 2}, {U'\U0002EBF0', 2},  // Unicode 15 and 15.1
        {U'\U0002FFFD', 1}, {U'\u0378', 1},   {U'\uE000', 1},      // unassigned: one substitute; private use
        {U'\U0010FFFF', 1}, {U'\u2028', 1},
    };
    for (const Case& c : cases) EXPECT_EQ(char_width(c.c), c.width) << std::hex << static_cast<unsigned>(c.c);
}

// Unassigned code points are drawn as one U+FFFD cell; every other one as itself.
TEST(CharWidth, UnknownCodePointsAreDrawnAsTheSubstitute) {
    for (char32_t c : {U'\u0378', U'\uFFFE', U'\uFFFF', U'\U0001FAE9', U'\U0002FFFD', U'\U0003FFFD',
                       U'\U00050000', U'\U000E0080', U'\U0010FFFF', char32_t{0x110000}}) {
        EXPECT_FALSE(char_known(c)) << std::hex << static_cast<unsigned>(c);
        CharShape shape = char_shape(c);
        EXPECT_EQ(shape.glyph, U'\uFFFD') << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(shape.width, 1);
    }
    for (char32_t c : {U'a', U'\u0301', U'\u4E2D', U'\uE000', U'\U0001FAE8', U'\U000E0001', U'\U000F0000'}) {
        EXPECT_TRUE(char_known(c)) << std::hex << static_cast<unsigned>(c);
        CharShape shape = char_shape(c);
        EXPECT_EQ(shape.glyph, c);
        EXPECT_EQ(shape.width, char_width(c));
    }
}

}  // namespace
