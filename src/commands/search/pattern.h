// Pattern elements: a compiled search or replacement pattern is an array of these,
// ended by a PAT_END element.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Element kinds (the low byte of `kind`); the values are fixed.
enum PatternKind : uint16_t {
    PAT_END = 0,
    PAT_SKIP_LITERAL = 1,  // a literal text found by skipping (first element only)
    PAT_LITERAL = 2,       // a literal text of two or more characters
    PAT_CHAR = 3,
    PAT_ANY = 4,           // any character but a line end
    PAT_CLASS = 5,
    PAT_NOT_CLASS = 6,     // a line end counts as 13
    PAT_LINE_START = 7,
    PAT_LINE_END = 8,
    PAT_WORD_START = 9,
    PAT_WORD_END = 10,
    PAT_GROUP_OPEN = 11,
    PAT_GROUP_CLOSE = 12,
    PAT_GROUP_TEXT = 13,   // replacement: the text of group `value`
    PAT_MATCH_TEXT = 14,   // replacement: the whole match
};
// Closure bits; a closure applies only to PAT_CHAR .. PAT_NOT_CLASS.
constexpr uint16_t PAT_STAR = 0x100;
constexpr uint16_t PAT_PLUS = 0x200;
constexpr uint16_t PAT_OPTIONAL = 0x400;
constexpr uint16_t PAT_CLOSURES = PAT_STAR | PAT_PLUS | PAT_OPTIONAL;

constexpr int PATTERN_MAX = 127;  // characters of $search and $replace
constexpr int MAX_GROUPS = 9;
constexpr int LINE_END_CHAR = 13;  // what a line end reads as

// Bit c % 8 of byte c / 8.
using ClassBits = std::array<uint8_t, 32>;
inline bool class_has(const ClassBits& bits, int c) { return (bits[c >> 3] >> (c & 7)) & 1; }
inline void class_add(ClassBits& bits, int c) { bits[c >> 3] |= static_cast<uint8_t>(1 << (c & 7)); }

struct PatternElement {
    uint16_t kind = PAT_END;  // a PatternKind, plus closure bits
    int value = 0;            // PAT_CHAR: the character; groups: the group number
    std::string text;         // PAT_LITERAL, PAT_SKIP_LITERAL (reversed in reverse arrays)
    ClassBits bits{};         // PAT_CLASS, PAT_NOT_CLASS
    int base() const { return kind & 0xFF; }
};
using Pattern = std::vector<PatternElement>;
