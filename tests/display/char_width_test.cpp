// Columns of Unicode characters from the generated table.
#include "display/char_width.h"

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
        {U'\U0002FFFD', 2}, {U'\u0378', 1},   {U'\uE000', 1},      // unassigned, private use
        {U'\U0010FFFF', 1}, {U'\u2028', 1},
    };
    for (const Case& c : cases) EXPECT_EQ(char_width(c.c), c.width) << std::hex << static_cast<unsigned>(c.c);
}

}  // namespace
