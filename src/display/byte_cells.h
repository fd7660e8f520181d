// How a byte of text is drawn: the cells it becomes and the columns it takes. The
// display draws by these rules and the column helpers count by them, so a cursor
// placed by a column always lands on the cell drawn for its byte. The rules are
// pure and inline (they run once per byte drawn or counted) and include nothing but
// <cstdint>, so any layer may use them; draw_rules, which reads the settings, and
// display_column, which counts a line by them, are the display's.
#pragma once
#include <cstdint>

struct Line;

// The settings the rules depend on.
struct DrawRules {
    int hardtab;    // $hardtab: tab stop distance; 0 shows a tab as "^I"
    bool disphigh;  // $disphigh: bytes above 127 get a "^!" prefix
};
// The settings in use now (the display's $hardtab and $disphigh).
DrawRules draw_rules();
// The display column of byte `offset` of a line: the columns its bytes before the
// offset take by the rules in use (the display places the cursor and the highlight
// by it, the column commands count by it).
int display_column(const Line* line, int32_t offset);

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
