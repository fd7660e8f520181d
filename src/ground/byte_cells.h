// How text is drawn: the characters a line's bytes make, the cells each becomes and
// the columns it takes. The display draws by these rules and the column helpers
// count by them, so a cursor placed by a column always lands on the cell drawn for
// its character. The rules are pure and inline (they run once per character drawn
// or counted) and include only ground headers, so any layer may use them; draw_rules,
// which reads the settings, and display_column, which counts a line by them, are the
// display's.
//
// In UTF-8 mode a valid UTF-8 sequence is one character: one glyph cell, taking the
// columns char_width gives (a wide glyph two, a zero-width one none: it is drawn
// over the cell before). Every other byte is a character of one byte, drawn as in
// byte mode except that a byte above 127 shows the replacement character.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "ground/utf8.h"
#include "ground/char_width.h"

struct Line;

// The settings the rules depend on.
struct DrawRules {
    int hardtab;        // $hardtab: tab stop distance; 0 shows a tab as "^I"
    bool disphigh;      // $disphigh: bytes above 127 get a "^!" prefix
    bool utf8 = false;  // text is read as UTF-8 (else every byte is a character)
};
// The settings in use now (the text model's $hardtab and mode, the display's $disphigh).
DrawRules draw_rules();
// The display column of byte `offset` of a line: the columns its bytes before the
// offset take by the rules in use (the display places the cursor and the highlight
// by it, the column commands count by it); with leading_only, only up to the first
// character that is no blank or tab.
int display_column(const Line* line, int32_t offset, bool leading_only = false);

// Bytes below 32 and DEL are shown as "^" and a letter.
constexpr bool byte_is_control(unsigned char c) { return c < 32 || c == 127; }
// The letter after the "^" of a control byte: ^A for 1, ^? for DEL.
constexpr char control_letter(unsigned char c) { return static_cast<char>(c ^ 0x40); }

// A tab from line column `column` runs to the next multiple of hardtab (> 0).
constexpr long long next_tab_stop(long long column, int hardtab) {
    return column + hardtab - column % hardtab;
}
constexpr bool tab_is_stop(unsigned char c, int hardtab) { return c == '\t' && hardtab > 0; }

// The cells of a byte that is not a tab running to a tab stop: the byte itself,
// "^" and its letter, or either after the "^!" prefix of a high byte.
struct ByteCells {
    char cell[4] = {};
    int count = 0;
};
constexpr ByteCells byte_cells(unsigned char c, bool disphigh) {
    ByteCells out;
    if (disphigh && c >= 128) {
        out.cell[out.count++] = '^';
        out.cell[out.count++] = '!';
        c = static_cast<unsigned char>(c - 128);
    }
    if (byte_is_control(c)) {
        out.cell[out.count++] = '^';
        out.cell[out.count++] = control_letter(c);
    } else {
        out.cell[out.count++] = static_cast<char>(c);
    }
    return out;
}

// The line column after byte c drawn from line column `column`.
constexpr long long column_after(long long column, unsigned char c, DrawRules rules) {
    if (tab_is_stop(c, rules.hardtab)) return next_tab_stop(column, rules.hardtab);
    return column + byte_cells(c, rules.disphigh).count;
}

// What a byte outside every valid sequence shows in UTF-8 mode: one replacement
// character (with $disphigh, the "^!" form names the byte instead).
constexpr char32_t SUBSTITUTE = 0xFFFD;

// The glyph of one cell of byte_cells: in UTF-8 mode a high byte is no character.
constexpr char32_t byte_glyph(unsigned char cell, bool utf8) {
    return utf8 && cell >= 0x80 ? SUBSTITUTE : cell;
}

// A character of a text: a valid multi-byte UTF-8 sequence (UTF-8 mode only) or
// one byte.
struct TextChar {
    char32_t code;  // the code point of a sequence; otherwise the byte
    int length;     // its bytes in the text
    bool sequence;  // a valid sequence of 2 to 4 bytes
};
// The character at text[i] whose first byte is above 127, in UTF-8 mode.
constexpr TextChar text_high_char_at(std::string_view text, size_t i) {
    int length = 0;
    char32_t c = utf8_decode_at(text, i, length);
    if (length < 2) return {static_cast<unsigned char>(text[i]), 1, false};
    return {c, length, true};
}
// The loops over a whole line test the first byte themselves and call
// text_high_char_at only above 127, so ASCII costs what it costs in byte mode.
constexpr TextChar text_char_at(std::string_view text, size_t i, bool utf8) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || !utf8) return {b, 1, false};
    return text_high_char_at(text, i);
}

// The line column after character ch drawn from line column `column`.
inline long long char_column_after(long long column, const TextChar& ch, DrawRules rules) {
    if (ch.sequence) return column + char_width(ch.code);
    return column_after(column, static_cast<unsigned char>(ch.code), rules);
}

// Passes the character of a line's text at offset i, adding its columns to `column`;
// the offset after it. A byte below 128 (or any in byte mode) costs one test.
inline size_t pass_char(std::string_view text, size_t i, long long& column, DrawRules rules) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || !rules.utf8) {
        column = column_after(column, b, rules);
        return i + 1;
    }
    TextChar ch = text_high_char_at(text, i);
    column = char_column_after(column, ch, rules);
    return i + static_cast<size_t>(ch.length);
}

// The columns a whole text takes from column 0 (names on the mode line, listings).
inline long long text_columns(std::string_view text, DrawRules rules) {
    long long column = 0;
    for (size_t i = 0; i < text.size();) {
        TextChar ch = text_char_at(text, i, rules.utf8);
        column = char_column_after(column, ch, rules);
        i += static_cast<size_t>(ch.length);
    }
    return column;
}

// A cell of a screen image: the glyph drawn there (a code point; in byte mode a
// byte's own number) with the zero-width characters drawn over it, or the right
// half of the wide glyph in the cell before.
constexpr char32_t WIDE_RIGHT = 0x110000;  // no code point
constexpr int CELL_MARKS = 3;              // zero-width characters kept per cell
static_assert(CELL_MARKS == 3, "Cell::operator== compares three marks");
struct Cell {
    char32_t ch = ' ';
    std::array<char32_t, CELL_MARKS> marks{};  // 0: none; more are not drawn
    // The glyph first, no memcmp: the update compares every cell of a changed row.
    constexpr bool operator==(const Cell& o) const {
        return ch == o.ch && marks[0] == o.marks[0] && marks[1] == o.marks[1] && marks[2] == o.marks[2];
    }
};
// Adds a zero-width character to a cell; false when the cell has no room left.
constexpr bool cell_add_mark(Cell& cell, char32_t mark) {
    for (char32_t& m : cell.marks)
        if (m == 0) {
            m = mark;
            return true;
        }
    return false;
}
