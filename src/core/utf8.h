// Characters of a byte text read as UTF-8. A valid sequence (shortest form, no
// surrogate, at most U+10FFFF) is one character; every other byte is a character of
// its own, so any text splits into characters and none is lost. With utf8 false
// (byte mode) every byte is a character. Pure functions without state: the text
// model, the display and the commands all find boundaries here.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr bool utf8_is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the valid sequence starting text[i] (1 for ASCII), or 0 when none starts
// there (a stray continuation, a bad lead, a cut or overlong sequence).
constexpr int utf8_sequence_length(std::string_view text, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = at(i);
    if (b < 0x80) return 1;
    size_t left = text.size() - i;
    int length = b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    if (length == 0 || left < static_cast<size_t>(length)) return 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF, second = at(i + 1);
    if (b == 0xE0) low = 0xA0;
    else if (b == 0xED) high = 0x9F;
    else if (b == 0xF0) low = 0x90;
    else if (b == 0xF4) high = 0x8F;
    if (second < low || second > high) return 0;
    for (int k = 2; k < length; ++k)
        if (!utf8_is_continuation(at(i + k))) return 0;
    return length;
}

// The code point of the valid sequence of `length` bytes at text[i].
constexpr char32_t utf8_decode(std::string_view text, size_t i, int length) {
    auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
    switch (length) {
    case 2: return ((at(i) & 0x1F) << 6) | (at(i + 1) & 0x3F);
    case 3: return ((at(i) & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
    case 4:
        return ((at(i) & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
               (at(i + 3) & 0x3F);
    default: return at(i);
    }
}

inline void utf8_append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// Bytes of the character at text[i] (i < size).
constexpr int char_length_at(std::string_view text, size_t i, bool utf8) {
    if (!utf8) return 1;
    int length = utf8_sequence_length(text, i);
    return length > 0 ? length : 1;
}

// The start of the character holding byte i (i itself at a boundary or the end).
// A byte that is no continuation always starts a character, and a sequence is at
// most four bytes, so three bytes back settle it.
constexpr size_t char_start(std::string_view text, size_t i, bool utf8) {
    if (!utf8 || i >= text.size() || !utf8_is_continuation(static_cast<unsigned char>(text[i]))) return i;
    size_t limit = i >= 3 ? i - 3 : 0;
    for (size_t s = i; s-- > limit;) {
        if (utf8_is_continuation(static_cast<unsigned char>(text[s]))) continue;
        return static_cast<size_t>(utf8_sequence_length(text, s)) > i - s ? s : i;
    }
    return i;
}

constexpr bool char_boundary(std::string_view text, size_t i, bool utf8) { return char_start(text, i, utf8) == i; }

// The offset after the character at i (i < size).
constexpr size_t char_next(std::string_view text, size_t i, bool utf8) {
    return i + static_cast<size_t>(char_length_at(text, i, utf8));
}

// The start of the character that ends at boundary i (i > 0).
constexpr size_t char_previous(std::string_view text, size_t i, bool utf8) {
    return char_start(text, i - 1, utf8);
}
