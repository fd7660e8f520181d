#include "services/editing/columns.h"

#include "services/editing/case_tables.h"
#include "commands/dot_helpers.h"
#include "display/display.h"
#include "support/editor_fixture.h"

namespace {

using Columns = EditorFixture;

TEST_F(Columns, DisplayColumnRules) {
    struct Case {
        const char* text;
        int hardtab;
        bool disphigh;
        int column;  // of the line's end
    } cases[] = {
        {"abc\t", 8, false, 8},       // a tab at column 3 ends at 8
        {"abc\t", 0, false, 5},       // hardtab 0: the tab is shown as ^I
        {"abc\t", 4, false, 4},
        {"abcd\t", 4, false, 8},      // from a tab stop to the next
        {"\x01\x7f", 8, false, 4},    // control characters and DEL take two
        {"\xe9", 8, false, 1},
        {"\xe9", 8, true, 3},         // a two-column prefix, then 'i'
        {"\x81", 8, true, 4},         // prefix, then ^A
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        text_state.hardtab = c.hardtab;
        display_state.disphigh = c.disphigh;
        const Line* line = nth_line(1);
        EXPECT_EQ(display_column(line, line->used), c.column) << c.text << " hardtab " << c.hardtab;
        put_dot(1, line->used);
        EXPECT_EQ(current_column(false), c.column) << c.text;
    }
}

TEST_F(Columns, LeadingOnlyStopsAtTheFirstNonBlank) {
    set_current_text("  \tab cd");
    put_dot(1, 6);
    EXPECT_EQ(current_column(true), 8);
    EXPECT_EQ(current_column(false), 11);
    put_dot(1, 1);
    EXPECT_EQ(current_column(true), 1);
}

TEST_F(Columns, MoveToColumnStopsAtOrPastTheTarget) {
    struct Case {
        int column;
        int32_t offset;
        bool reached;
    } cases[] = {
        {0, 0, true}, {4, 1, true},  // the tab overshoots column 4
        {9, 2, true}, {11, 4, true}, {20, 4, false},
    };
    set_current_text("\tabc");
    for (const Case& c : cases) {
        put_dot(1, 3);
        EXPECT_EQ(move_to_column(c.column), c.reached) << c.column;
        EXPECT_EQ(dot(), Pos(1, c.offset)) << c.column;
    }
}

// In UTF-8 mode a sequence is one character of its width; an invalid byte is one
// character of one column (three with $disphigh, like a high byte in byte mode).
TEST_F(Columns, Utf8ColumnsByCharacter) {
    start({"--utf8"});
    struct Case {
        const char* text;
        bool disphigh;
        int column;  // of the line's end
    } cases[] = {
        {"\xCE\xB1\xCE\xB2", false, 2},                 // Greek: one each
        {"\xE4\xB8\xAD\xE6\x96\x87", false, 4},         // wide: two each
        {"e\xCC\x81", false, 1},                        // a combining mark takes none
        {"\xF0\x9F\x98\x80", false, 2},                 // emoji
        {"\xE9", false, 1},                              // an invalid byte
        {"\xE9", true, 3},
        {"\xC3\xA9", true, 1},                          // valid: no prefix
        {"\xE4\xB8\xAD\t", false, 8},                   // a tab after a wide character
        {"\xE4\xB8", false, 2},                         // a cut sequence is two bytes
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        display_state.disphigh = c.disphigh;
        const Line* line = nth_line(1);
        EXPECT_EQ(display_column(line, line->used), c.column) << c.text;
        put_dot(1, line->used);
        EXPECT_EQ(current_column(false), c.column) << c.text;
    }
    display_state.disphigh = false;
    // move_to_column never stops inside a character: a wide one may overshoot.
    set_current_text("a\xE4\xB8\xAD" "b");
    struct Move {
        int column;
        int32_t offset;
        bool reached;
    } moves[] = {{1, 1, true}, {2, 4, true}, {3, 4, true}, {4, 5, true}, {9, 5, false}};
    for (const Move& m : moves) {
        put_dot(1, 0);
        EXPECT_EQ(move_to_column(m.column), m.reached) << m.column;
        EXPECT_EQ(dot(), Pos(1, m.offset)) << m.column;
    }
}

TEST_F(Columns, HeaderLineIsColumnZero) {
    set_current_text("abc");
    window_state.current_window->dot_line = window_state.current_window->buffer->header_line;
    window_state.current_window->dot_offset = 0;
    EXPECT_EQ(current_column(false), 0);
    EXPECT_FALSE(move_to_column(3));
    EXPECT_FALSE(at_word_char());
}

TEST(CaseTables, DefaultsCoverAsciiLettersOnly) {
    init_case_tables();
    EXPECT_TRUE(is_lower('a'));
    EXPECT_TRUE(is_upper('Z'));
    EXPECT_FALSE(is_letter('1'));
    EXPECT_FALSE(is_letter(0xE9));
    EXPECT_FALSE(is_letter(0x100 | 'A'));  // a key code is not a character
    EXPECT_EQ(to_upper('q'), 'Q');
    EXPECT_EQ(to_lower('Q'), 'q');
    EXPECT_EQ(to_upper('['), '[');
    EXPECT_EQ(flip_case('a'), 'A');
    EXPECT_EQ(flip_case('A'), 'a');
    EXPECT_EQ(flip_case('-'), '-');
    char word[] = "aB1";
    for (char* p = word; *p; ++p) upper_case_char(p);
    EXPECT_STREQ(word, "AB1");
    for (char* p = word; *p; ++p) lower_case_char(p);
    EXPECT_STREQ(word, "ab1");
}

TEST(CaseTables, EntriesAreSetPerTable) {
    init_case_tables();
    set_lower_case_entry(0xE9, 0xC9);
    EXPECT_TRUE(is_lower(0xE9));
    EXPECT_TRUE(is_lower(static_cast<char>(0xE9)));  // a char byte works too
    EXPECT_FALSE(is_upper(0xC9));                     // the other table is independent
    EXPECT_EQ(to_upper(static_cast<char>(0xE9)), 0xC9);
    char c = static_cast<char>(0xE9);
    upper_case_char(&c);
    EXPECT_EQ(static_cast<unsigned char>(c), 0xC9);
    lower_case_char(&c);
    EXPECT_EQ(static_cast<unsigned char>(c), 0xC9);
    set_upper_case_entry(0xC9, 0xE9);
    EXPECT_EQ(to_lower(0xC9), 0xE9);
    set_lower_case_entry('a', 0);  // removing a letter
    EXPECT_FALSE(is_lower('a'));
    EXPECT_EQ(to_upper('a'), 'a');
    init_case_tables();
}

TEST_F(Columns, WordCharacters) {
    EXPECT_TRUE(is_word_char('a'));
    EXPECT_TRUE(is_word_char('Z'));
    EXPECT_TRUE(is_word_char('7'));
    EXPECT_TRUE(is_word_char('_'));
    EXPECT_FALSE(is_word_char('-'));
    EXPECT_FALSE(is_word_char(' '));
    word_state.wchars = "-x";
    EXPECT_TRUE(is_word_char('-'));
    EXPECT_TRUE(is_word_char('x'));
    EXPECT_FALSE(is_word_char('a'));
    EXPECT_FALSE(is_word_char('_'));
    word_state.wchars.clear();

    set_current_text("ab c");
    put_dot(1, 1);
    EXPECT_TRUE(at_word_char());
    put_dot(1, 2);
    EXPECT_FALSE(at_word_char());
    put_dot(1, 4);
    EXPECT_FALSE(at_word_char());  // end of the line
}

}  // namespace
