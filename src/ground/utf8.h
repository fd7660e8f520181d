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

// The code point of the valid sequence starting text[i], with its bytes in `length`
// (1 for ASCII); length 0 when none starts there (a stray continuation, a bad lead,
// a cut, overlong or surrogate form, a value past U+10FFFF).
constexpr char32_t utf8_decode_at(std::string_view text, size_t i, int& length) {
    auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    auto continues = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
    char32_t b = at(0);
    size_t left = text.size() - i;
    length = 0;
    if (b < 0x80) {
        length = 1;
        return b;
    }
    if (b >= 0xC2 && b < 0xE0) {
        if (left < 2 || !continues(1)) return b;
        length = 2;
        return ((b & 0x1F) << 6) | (at(1) & 0x3F);
    }
    if (b >= 0xE0 && b < 0xF0) {
        if (left < 3 || !continues(1) || !continues(2)) return b;
        char32_t c = ((b & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return b;
        length = 3;
        return c;
    }
    if (b >= 0xF0 && b < 0xF5) {
        if (left < 4 || !continues(1) || !continues(2) || !continues(3)) return b;
        char32_t c = ((b & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF) return b;
        length = 4;
        return c;
    }
    return b;
}

// Bytes of the valid sequence starting text[i] (1 for ASCII), or 0 when none starts there.
constexpr int utf8_sequence_length(std::string_view text, size_t i) {
    int length = 0;
    utf8_decode_at(text, i, length);
    return length;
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
