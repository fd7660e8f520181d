// The column checkpoints of long lines against the walk from the start of the line:
// the columns counted, the columns found and the screen drawn are the same, after
// edits before, at and after a checkpoint, through other windows, by undo, by the
// commands that change bytes in place, and for a line record released and made
// again at the same address. The checkpoints are set a few bytes apart here, so
// short lines have many.
#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/editing/columns.h"
#include "ground/utf8.h"
#include "display/column_checkpoints.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/mouse.h"
#include "commands/display/mouse_commands.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"

namespace {

Window* cw() { return window_state.current_window; }

void small_checkpoints() {
    display_state.checkpoints.step = 8;
    display_state.checkpoints.long_line = 24;
}

// The count of the drawing rules, character by character from the start.
long long walked_column(std::string_view text, size_t end) {
    DrawRules rules = draw_rules();
    long long column = 0;
    for (size_t i = 0; i < end && i < text.size();) {
        TextChar ch = text_char_at(text, i, rules.utf8);
        column = char_column_after(column, ch, rules);
        i += static_cast<size_t>(ch.length);
    }
    return column;
}

// Every offset of the line counts as the walk from the start counts it.
::testing::AssertionResult columns_match(const Line* line) {
    std::string_view text = line->view();
    for (size_t o = 0; o <= text.size(); ++o) {
        long long expected = walked_column(text, o);
        int got = display_column(line, static_cast<int32_t>(o));
        if (got != expected)
            return ::testing::AssertionFailure() << "offset " << o << " of " << text.size() << ": column " << got
                                                 << ", the walk gives " << expected;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult all_columns_match() {
    Buffer* b = text_state.current_buffer;
    for (Line* l = b->header_line->next; l != b->header_line; l = l->next)
        if (auto r = columns_match(l); !r) return r;
    return ::testing::AssertionSuccess();
}

// A line of every kind of character: tabs, controls, high bytes, wide and zero-width
// characters, cut and invalid sequences.
std::string mixed_text(int length, int seed) {
    static const char* pieces[] = {"abc", "\t", "\x01", "\x7f", "\xE4\xB8\xAD", "e\xCC\x81", "\xF0\x9F\x98\x80",
                                   "\xE9", "\x80", "\xE2\x82", " ", "xyz\t", "\xCE\xB1", "q"};
    std::string text;
    for (int k = 0; static_cast<int>(text.size()) < length; ++k) text += pieces[(seed * 5 + k * (k % 7 + 3)) % 14];
    return text;
}

// What the terminal shows above the message line: characters with their marks, and
// the cursor.
std::string terminal_picture() {
    std::string out;
    for (int r = 0; r + 1 < memory_terminal.rows; ++r) {
        for (int c = 0; c < memory_terminal.columns; ++c) {
            const MemoryCell& m = memory_terminal.cells[r][c];
            utf8_append(out, m.ch == MEMORY_RIGHT_HALF ? U'>' : m.ch);
            for (char32_t mark : m.marks)
                if (mark) utf8_append(out, mark);
            out += m.reverse ? 'R' : '.';
        }
        out += '\n';
    }
    out += "cursor " + std::to_string(memory_terminal.cursor_row) + "," + std::to_string(memory_terminal.cursor_column);
    return out;
}

// The screen as drawn with the checkpoints, and as a full repaint draws it with
// every line walked from its start (the checkpoints are kept for the next step).
void expect_screen_as_walked(const std::string& where) {
    update_display(true);
    std::string drawn = terminal_picture();
    std::vector<int> first_columns;
    for (Window* w = window_list(); w; w = w->next) first_columns.push_back(w->first_column);
    ColumnCheckpoints kept = display_state.checkpoints;
    display_state.checkpoints.long_line = INT32_MAX;
    display_state.screen_garbled = true;
    flag_all_windows();
    update_display(true);
    std::string walked = terminal_picture();
    display_state.checkpoints = kept;
    ASSERT_EQ(drawn, walked) << where;
    size_t k = 0;
    for (Window* w = window_list(); w; w = w->next, ++k) ASSERT_EQ(w->first_column, first_columns[k]) << where;
}

// A highlighted region through the line and the next: each update counts the line to
// its end, so it has checkpoints past the dot when the next key changes it.
void highlight_to_the_end(Line* line) {
    int h = display_state.hilight;
    cw()->mark_line[h] = line;
    cw()->mark_offset[h] = 0;
    cw()->mark_line[h + 1] = line->next;
    cw()->mark_offset[h + 1] = 0;
}

class ColumnCheckpointsTest : public EditorFixture {};

struct RulesCase {
    bool utf8;
    bool disphigh;
    int hardtab;
};

TEST_F(ColumnCheckpointsTest, CountsFindsAndStartsDrawingAsTheWalkFromTheStart) {
    const RulesCase cases[] = {{false, false, 8}, {false, true, 8}, {true, false, 8}, {true, true, 3}, {true, false, 0},
                               {false, false, 1}};
    for (const RulesCase& c : cases) {
        start(c.utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{});
        small_checkpoints();
        display_state.disphigh = c.disphigh;
        text_state.hardtab = c.hardtab;
        std::string text = mixed_text(700, c.hardtab + (c.utf8 ? 10 : 0));
        set_current_text(text + "\n");
        const Line* line = cw()->dot_line;
        std::string label = std::string("utf8 ") + (c.utf8 ? "on" : "off") + ", disphigh " + (c.disphigh ? "on" : "off") +
                            ", hardtab " + std::to_string(c.hardtab);
        // Asked from the end first, then from the start: both orders build the points.
        EXPECT_EQ(display_column(line, line->used), walked_column(text, text.size())) << label;
        EXPECT_TRUE(columns_match(line)) << label;
        long long last = walked_column(text, text.size());
        for (long long column = 0; column <= last + 2; ++column) {
            LinePoint p = line_point_before_column(line, column);
            ASSERT_LE(p.column, column) << label;
            ASSERT_EQ(p.column, walked_column(text, static_cast<size_t>(p.offset))) << label;
            // A boundary: the walk from the start stops there.
            ASSERT_EQ(char_start(text, static_cast<size_t>(p.offset), c.utf8), static_cast<size_t>(p.offset)) << label;
            cw()->dot_offset = 0;
            bool reached = move_to_column(static_cast<int>(column));
            display_state.checkpoints.long_line = INT32_MAX;
            int32_t found = cw()->dot_offset;
            bool walked_reached = move_to_column(static_cast<int>(column));
            small_checkpoints();
            ASSERT_EQ(found, cw()->dot_offset) << label << ", column " << column;
            ASSERT_EQ(reached, walked_reached) << label << ", column " << column;
        }
    }
}

// An edit before, at or after a checkpoint, in the middle of a character or at the
// end of the line: every column is counted again as the walk counts it.
TEST_F(ColumnCheckpointsTest, EditsAroundACheckpointCountAsTheWalk) {
    struct EditCase {
        int offset;  // where the dot is put (-1: the end of the line)
        const char* keys;
    };
    // Key notation: a line in double quotes is typed as it stands; \xNN is a byte.
    const EditCase cases[] = {
        {63, "\"a\""},           {64, "\"a\""},           {65, "\"a\""},           {64, "TAB"},
        {66, "TAB"},             {62, "\\xe4 \\xb8 \\xad"}, {64, "\\xcc \\x81"},     {64, "\\x80 \\x80"},
        {61, "\\xe2"},           {64, "^D"},              {65, "DEL"},             {64, "^K"},
        {63, "^K ^Y ^Y"},        {64, "RET"},             {64, "RET DEL"},         {64, "\"ab\""},
        {65, "\"a\"\nDEL DEL"},   {200, "^A DEL"},         {300, "^U 5 0 ^D"},      {-1, "\"abc\""},
        {-1, "DEL DEL TAB"},     {20, "^T"},              {21, "^T"},              {40, "M-U"},
        {40, "M-C"},             {64, "^D ^_"},           {64, "\"xyz\"\n^_"},     {10, "^X^U"},
        {64, "\"a\"\nTAB\n\"b\""},  {66, "M-^H"},            {-1, "M-^H"},
    };
    for (bool utf8 : {false, true}) {
        for (const EditCase& c : cases) {
            start(utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{});
            small_checkpoints();
            std::string text = mixed_text(400, 3);
            set_current_text("above\n" + text + "\n" + text + "\n");
            update_display(true);
            Line* line = cw()->dot_line->next;
            display_column(line, line->used);  // every checkpoint of the line is made
            display_column(line->next, line->next->used);
            cw()->dot_line = line;
            cw()->dot_offset = c.offset < 0 ? line->used : static_cast<int32_t>(char_start(line->view(), static_cast<size_t>(c.offset), utf8));
            cw()->flags |= WIN_MOVED;
            // The mark for ^X^U: a region from the start of the line.
            cw()->mark_line[0] = line;
            cw()->mark_offset[0] = 0;
            highlight_to_the_end(line);
            type_keys(c.keys);
            std::string label = std::string(utf8 ? "utf8 " : "bytes ") + c.keys + " at " + std::to_string(c.offset);
            EXPECT_TRUE(all_columns_match()) << label;
            expect_screen_as_walked(label);
        }
    }
}

// Bytes put or taken next to a checkpoint can join a UTF-8 sequence that starts
// before it: the checkpoint is then inside a character and no longer true.
TEST_F(ColumnCheckpointsTest, ASequenceJoinedAcrossACheckpointCountsAsTheWalk) {
    struct JoinCase {
        const char* middle;  // after 31 "a" and before 40 "b" (a line break in it: lines joined)
        int offset;          // the dot
        const char* keys;
    };
    const JoinCase cases[] = {
        {"\xE4", 32, "\\xb8 \\xad"},       // a lead byte completed by two keys
        {"\xE4\xB8", 33, "\\xad"},         // and by one
        {"\xF0\x9F\x98", 34, "\\x80"},     // a four-byte sequence
        {"\xE4x\xB8\xAD", 32, "^D"},       // the byte between goes
        {"\xE4\xB8x\xAD", 34, "DEL"},
        {"\xE4\xB8\xAD", 32, "\"x\""},      // and one comes between: the sequence breaks
        {"\xE4\xB8\n\xAD", 33, "^D"},       // the next line's first byte completes it
    };
    for (const JoinCase& c : cases) {
        start({"--utf8"});
        small_checkpoints();
        set_current_text(std::string(31, 'a') + c.middle + std::string(40, 'b') + "\n");
        Line* line = cw()->dot_line;
        update_display(true);
        display_column(line, line->used);
        cw()->dot_offset = c.offset;
        cw()->flags |= WIN_MOVED;
        highlight_to_the_end(line);
        // The line gets room first, so the edit is made in place.
        type_keys("^U 6 0 z\n^U 6 0 DEL");
        display_column(cw()->dot_line, cw()->dot_line->used);
        type_keys(c.keys);
        EXPECT_TRUE(all_columns_match()) << c.keys << " at " << c.offset;
    }
}

// A click on a long line scrolled sideways puts the dot where the walk from the start
// of the line puts it.
TEST_F(ColumnCheckpointsTest, AClickOnAScrolledLongLineLandsAsTheWalk) {
    for (bool utf8 : {false, true}) {
        start(utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{});
        small_checkpoints();
        set_current_text("top\n" + mixed_text(900, 5) + "\n");
        Line* line = cw()->dot_line->next;
        cw()->dot_line = line;
        cw()->dot_offset = static_cast<int32_t>(char_start(line->view(), 600, utf8));
        cw()->flags |= WIN_MOVED;
        update_display(true);
        ASSERT_GT(cw()->first_column, 0);
        int first_column = cw()->first_column;
        int32_t dot = cw()->dot_offset;
        for (int column = 0; column < 80; ++column) {
            std::vector<int32_t> landed;
            for (int32_t long_line : {24, INT32_MAX}) {
                display_state.checkpoints.long_line = long_line;
                cw()->first_column = first_column;
                cw()->dot_offset = dot;
                mouse_state = MouseState{};  // a single click each time
                mouse_state.ypos = 1;
                mouse_state.xpos = column;
                ASSERT_EQ(cmd_mouse_move_down(FALSE, 1), TRUE);
                landed.push_back(cw()->dot_offset);
            }
            EXPECT_EQ(landed[0], landed[1]) << (utf8 ? "utf8" : "bytes") << ", screen column " << column;
        }
    }
}

// More changes between two looks than the notes hold, on lines whose points are
// kept and on more lines than are kept: no point is left untrue.
TEST_F(ColumnCheckpointsTest, ManyChangesBetweenLooksCountAsTheWalk) {
    for (int lines : {4, 40}) {
        start({});
        small_checkpoints();
        std::string text;
        for (int i = 0; i < lines; ++i) text += mixed_text(200 + i, i) + "\n";
        set_current_text(text);
        Buffer* b = text_state.current_buffer;
        for (Line* l = b->header_line->next; l != b->header_line; l = l->next) display_column(l, l->used);
        // The first round's changes are before the later rounds', whose notes alone are held.
        for (int round = 0; round < 5; ++round) {
            for (Line* l = b->header_line->next; l != b->header_line; l = l->next) {
                cw()->dot_line = l;
                cw()->dot_offset = round == 0 ? 30 : 120 + round;
                ASSERT_EQ(delete_chars(1, false), TRUE);  // in place: the line keeps its record
                ASSERT_EQ(cw()->dot_line, l);
            }
        }
        EXPECT_TRUE(all_columns_match()) << lines << " lines";
    }
}

// A released line's address may be given to the next line made: its points are not
// taken for the new line's.
TEST_F(ColumnCheckpointsTest, ALineMadeAtAReleasedLinesAddressIsCountedAfresh) {
    small_checkpoints();
    std::string first(300, 'a'), second(300, '\t');
    Line* old_line = line_alloc(300);
    ASSERT_NE(old_line, nullptr);
    std::memcpy(old_line->text(), first.data(), first.size());
    EXPECT_EQ(display_column(old_line, 300), 300);
    line_release(old_line);
    Line* line = line_alloc(300);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line, old_line) << "the pool gave another address: the case is not reached";
    std::memcpy(line->text(), second.data(), second.size());
    EXPECT_EQ(display_column(line, 300), 2400);
    EXPECT_TRUE(columns_match(line));
    line_release(line);
}

// With the checkpoints as the editor sets them: a line of 60 KB, typed at its end,
// in its middle and moved about, draws as the walk draws it.
TEST_F(ColumnCheckpointsTest, ALineOfSixtyKilobytesDrawsAsTheWalk) {
    for (bool utf8 : {false, true}) {
        start(utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{});
        ASSERT_GT(60000, display_state.checkpoints.long_line);
        set_current_text("top\n" + mixed_text(60000, 2) + "\nbottom\n");
        const char* steps[] = {"^N ^E", "\"abc\"", "TAB", "DEL", "^U 9 9 9 9 ^B", "\\xe4 \\xb8 \\xad", "^K",
                               "^E", "M-B", "^U 3 0 0 0 0 ^B", "^_", "^A", "^E"};
        for (const char* keys : steps) {
            type_keys(keys);
            std::string label = std::string(utf8 ? "utf8 " : "bytes ") + keys;
            ASSERT_NO_FATAL_FAILURE(expect_screen_as_walked(label));
            ASSERT_EQ(display_column(cw()->dot_line, cw()->dot_line->used),
                      walked_column(cw()->dot_line->view(), cw()->dot_line->view().size()))
                << label;
        }
    }
}

// Long lines scrolled sideways, with edits through several windows of one buffer,
// undo, moves and changes of the drawing settings: what the terminal shows after
// each step is what a full repaint walking every line from its start shows.
TEST_F(ColumnCheckpointsTest, RandomEditsDrawAsTheWalkFromTheStart) {
    static const char* keys[] = {"\"a\"", "TAB", "\\xe4 \\xb8 \\xad", "\\xcc \\x81", "\\x01", "\\xe2", "DEL", "^D",
                                 "^K", "^Y", "^T", "M-U", "RET", "^O", "^_", "^E", "^A", "^F", "^B", "^N", "^P",
                                 "M-F", "M-B", "^X2", "^XO", "^X1", "^U 2 0 ^F", "^U 3 0 ^B", "^E\n\"xy\""};
    for (bool utf8 : {false, true}) {
        for (int seed = 1; seed <= 12; ++seed) {
            start(utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{}, 12, 40);
            small_checkpoints();
            std::string text;
            for (int i = 0; i < 8; ++i) text += mixed_text(i % 3 == 0 ? 20 : 150 + 60 * i, seed + i) + "\n";
            set_current_text(text);
            update_display(true);
            std::srand(static_cast<unsigned>(seed));
            for (int step = 0; step < 150; ++step) {
                int op = std::rand() % 40;
                if (op < 30) {
                    type_keys(keys[op % (sizeof keys / sizeof *keys)]);
                } else if (op < 32) {
                    display_state.hscroll = !display_state.hscroll;
                } else if (op < 34) {
                    display_state.hjump = 1 + std::rand() % 15;
                } else if (op < 36) {
                    static const int tabs[] = {8, 4, 1, 0};
                    text_state.hardtab = tabs[std::rand() % 4];
                    flag_all_windows();
                } else if (op < 37) {
                    display_state.disphigh = !display_state.disphigh;
                    flag_all_windows();
                } else {
                    update_display(true);
                }
                std::string where = std::string(utf8 ? "utf8" : "bytes") + " seed " + std::to_string(seed) +
                                    " step " + std::to_string(step) + " op " + std::to_string(op);
                ASSERT_NO_FATAL_FAILURE(expect_screen_as_walked(where));
                ASSERT_TRUE(all_columns_match()) << where;
            }
        }
    }
}

}  // namespace
