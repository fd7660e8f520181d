// The text primitives: capacity policy, window fix-ups, deletion and joins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/editing_commands.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// Exercises the primitives that insert, split, join and delete text, and checks that the positions
// held by windows and buffers follow each change. A test sets the text, places the dot by line
// number (from 1) and offset, makes the edit, then compares text, line records and positions. An
// edit may move a line to a new record, so line_at is called again afterwards, and comparing its
// pointers tells whether the record was replaced. Deleted text reaches the kill ring only when the
// second argument of delete_chars is true.
class LineEditTest : public EditorFixture {};

TEST_F(LineEditTest, TypingGrowsLineInSixteenByteSteps) {
    set_current_text("");
    // An empty buffer has no line but the header, so the first character has to create one.
    ASSERT_EQ(cur_window()->dot_line, cur_buffer()->header_line);
    ASSERT_EQ(insert_chars(1, 'a'), TRUE);
    Line* first = line_at(1);
    EXPECT_EQ(first->capacity(), 16);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(insert_chars(1, 'a'), TRUE);
    EXPECT_EQ(line_at(1), first);  // 16 bytes still fit
    // The 17th byte no longer fits in 16, so the text moves to a record of 32.
    ASSERT_EQ(insert_chars(1, 'b'), TRUE);
    EXPECT_EQ(line_at(1)->capacity(), 32);
    EXPECT_EQ(current_text(), std::string(16, 'a') + "b\n");
    EXPECT_EQ(cur_window()->dot_line, line_at(1));
    EXPECT_EQ(cur_window()->dot_offset, 17);
}

TEST_F(LineEditTest, LongLineGrowsInProportionToItsLength) {
    // Typing into a long line must not copy it every 16 characters.
    set_current_text(std::string(100000, 'x'));
    place_dot(1, 50000);
    int copies = 0;
    for (int i = 0; i < 20000; ++i) {
        Line* before = cur_window()->dot_line;
        ASSERT_EQ(insert_chars(1, 'a' + i % 26), TRUE);
        // A changed dot line means the text was copied to a larger record. Fixed 16-byte steps
        // would copy about 1250 times over these 20000 insertions; growth in proportion to the
        // length needs no more than two.
        copies += cur_window()->dot_line != before;
    }
    EXPECT_LE(copies, 2);
    std::string typed;
    for (int i = 0; i < 20000; ++i) typed += static_cast<char>('a' + i % 26);
    EXPECT_EQ(current_text(), std::string(50000, 'x') + typed + std::string(50000, 'x') + "\n");
    EXPECT_EQ(cur_window()->dot_offset, 70000);
}

TEST_F(LineEditTest, ExactCapacityForSplitJoinAndAppend) {
    set_current_text("abcdef\nxy");
    EXPECT_EQ(line_at(1)->capacity(), 6);  // appended
    place_dot(1, 2);
    ASSERT_EQ(insert_newline(), TRUE);
    // The part before the split gets a record of exactly its own size, while "cdef" stays in the
    // old one with its 6 bytes of room. That is why the join below fits: 4 + 2 = 6.
    EXPECT_EQ(line_at(1)->capacity(), 2);
    place_dot(2, 4);
    ASSERT_EQ(delete_chars(1, false), TRUE);  // "cdef" joins "xy" in its own room
    EXPECT_EQ(current_text(), "ab\ncdefxy\n");
    EXPECT_EQ(line_at(2)->capacity(), 6);
}

TEST_F(LineEditTest, OtherWindowDotAtInsertionPointStaysBefore) {
    set_current_text("abc");
    Window* other = split_for_second_window();
    ASSERT_NE(other, nullptr);
    // Both dots and one mark share offset 1, and another mark sits just after it. Only the dot of
    // the window doing the typing moves along with the text, to 1 + 20 = 21; the other dot and the
    // mark at 1 stay before it, and the mark at 2 is pushed to 22. As the line is replaced, each
    // of these pointers must also be switched to the new record.
    place_dot(1, 1);
    other->dot_line = line_at(1);
    other->dot_offset = 1;
    cur_window()->mark_line[0] = line_at(1);
    cur_window()->mark_offset[0] = 1;
    other->mark_line[3] = line_at(1);
    other->mark_offset[3] = 2;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(insert_chars(1, 'x'), TRUE);  // forces a new line
    Line* l = line_at(1);
    EXPECT_EQ(cur_window()->dot_line, l);
    EXPECT_EQ(cur_window()->dot_offset, 21);
    EXPECT_EQ(other->dot_line, l);
    EXPECT_EQ(other->dot_offset, 1);
    EXPECT_EQ(cur_window()->mark_line[0], l);
    EXPECT_EQ(cur_window()->mark_offset[0], 1);
    EXPECT_EQ(other->mark_offset[3], 22);
    EXPECT_EQ(other->top_line, l);
    EXPECT_TRUE(other->flags & WIN_REDRAW);  // two windows: every row redrawn
}

// Splitting at offset 0 puts a new empty line in front and leaves the old record holding "abc", so
// dots and marks on it stay as they are. The top line is the exception: it moves up to the new
// line, or the empty line would be scrolled out of view.
TEST_F(LineEditTest, SplitAtOffsetZeroKeepsPositionsOnSecondLine) {
    set_current_text("abc\nz");
    Window* other = split_for_second_window();
    Line* l = line_at(1);
    place_dot(1, 0);
    other->dot_line = l;
    other->dot_offset = 2;
    cur_window()->mark_line[1] = l;
    cur_window()->mark_offset[1] = 0;
    cur_window()->top_line = l;
    ASSERT_EQ(insert_newline(), TRUE);
    EXPECT_EQ(current_text(), "\nabc\nz\n");
    EXPECT_EQ(line_at(2), l);
    EXPECT_EQ(cur_window()->dot_line, l);
    EXPECT_EQ(cur_window()->dot_offset, 0);
    EXPECT_EQ(other->dot_line, l);
    EXPECT_EQ(other->dot_offset, 2);
    EXPECT_EQ(cur_window()->mark_line[1], l);
    EXPECT_EQ(cur_window()->top_line, line_at(1));
}

TEST_F(LineEditTest, SplitMovesPositionsBeforeTheDotToTheNewLine) {
    set_current_text("abcdef");
    Window* other = split_for_second_window();
    place_dot(1, 3);
    other->dot_line = line_at(1);
    other->dot_offset = 1;
    other->mark_line[0] = line_at(1);
    other->mark_offset[0] = 5;
    ASSERT_EQ(insert_newline(), TRUE);
    EXPECT_EQ(current_text(), "abc\ndef\n");
    EXPECT_EQ(other->dot_line, line_at(1));
    EXPECT_EQ(other->dot_offset, 1);
    EXPECT_EQ(other->mark_line[0], line_at(2));
    EXPECT_EQ(other->mark_offset[0], 2);
    EXPECT_EQ(cur_window()->dot_line, line_at(2));
    EXPECT_EQ(cur_window()->dot_offset, 0);
}

TEST_F(LineEditTest, BackwardDeleteAcrossLineBreakKillsInTextOrder) {
    set_current_text("ab\ncd");
    place_dot(2, 1);
    kill_next();
    // Takes "c", the line break and "b" in that order, so each piece has to go in front of the
    // kill text for it to read "b\rc".
    ASSERT_EQ(delete_chars(-3, true), TRUE);
    EXPECT_EQ(current_text(), "ad\n");
    EXPECT_EQ(kill_text(), "b\rc");
    EXPECT_EQ(cur_window()->dot_line, line_at(1));
    EXPECT_EQ(cur_window()->dot_offset, 1);
}

TEST_F(LineEditTest, ForwardDeleteAcrossLinesKillsInOrderAndFixesPositions) {
    set_current_text("abc\ndef\nghi");
    Window* other = split_for_second_window();
    other->dot_line = line_at(3);
    other->dot_offset = 2;
    other->mark_line[0] = line_at(2);
    other->mark_offset[0] = 1;
    place_dot(1, 1);
    kill_next();
    // The count of 8 is 2 + 1 + 3 + 1 + 1, each line break counting as one character. The mark
    // inside the vanished second line falls back to the place of the deletion, offset 1.
    ASSERT_EQ(delete_chars(8, true), TRUE);  // "bc\rdef\rg"
    EXPECT_EQ(current_text(), "ahi\n");
    EXPECT_EQ(kill_text(), "bc\rdef\rg");
    Line* l = line_at(1);
    EXPECT_EQ(other->dot_line, l);
    EXPECT_EQ(other->dot_offset, 2);  // stays before "i"
    EXPECT_EQ(other->mark_line[0], l);
    EXPECT_EQ(other->mark_offset[0], 1);
}

// One deletion of a single character: where the dot starts, what the call returns and the text
// left behind.
struct EndCase {
    const char* text;
    int line;
    int32_t offset;
    int expected;
    const char* after;
};

TEST_F(LineEditTest, DeletingAtTheEnds) {
    const EndCase cases[] = {
        {"ab\ncd", 2, 2, TRUE, "ab\ncd\n"},  // end of the last line: nothing to join
        {"ab\n\n", 2, 0, TRUE, "ab\n"},       // an empty last line goes
        {"ab", 2, 0, FALSE, "ab\n"},          // the header line: end of buffer
    };
    for (const EndCase& c : cases) {
        set_current_text(c.text);
        place_dot(c.line, c.offset);
        EXPECT_EQ(delete_chars(1, false), c.expected) << c.text;
        EXPECT_EQ(current_text(), c.after) << c.text;
    }
}

TEST_F(LineEditTest, RepeatedDeleteAtEndOfBufferRecordsNoPhantomLineBreaks) {
    set_current_text("ab");
    place_dot(1, 2);
    int before = cur_buffer()->undo_count;
    kill_next();
    // The call reports success although there is nothing to take, so neither an undo record nor a
    // '\r' in the kill buffer may appear for any of the 50 repeats.
    EXPECT_EQ(delete_chars(50, true), TRUE);
    EXPECT_EQ(current_text(), "ab\n");
    EXPECT_EQ(cur_buffer()->undo_count, before);
    EXPECT_TRUE(kill_empty());
}

TEST_F(LineEditTest, BackwardDeleteAtStartOfBufferFails) {
    set_current_text("ab");
    place_dot(1, 1);
    // Only one character lies before the dot. It is deleted before the call fails, and the failure
    // does not bring it back.
    EXPECT_EQ(delete_chars(-5, false), FALSE);
    EXPECT_EQ(current_text(), "b\n");
    set_current_text("");
    EXPECT_EQ(delete_chars(-1, false), FALSE);
}

// Fix-ups must reach windows of screens other than the current one, or their pointers would be
// left on freed lines. The dot at 3:4 lies inside the deleted text and the mark at 4:1 right at
// its end, so both land on the join at offset 2.
TEST_F(LineEditTest, WindowOnAnotherScreenStaysValid) {
    set_current_text("one\ntwo\nthree\nfour");
    Screen* second = make_screen("SECOND", cur_buffer());
    ASSERT_NE(second, nullptr);
    Window* far = second->first_window;
    far->dot_line = line_at(3);
    far->dot_offset = 4;
    far->top_line = line_at(2);
    far->mark_line[2] = line_at(4);
    far->mark_offset[2] = 1;
    place_dot(1, 2);
    ASSERT_EQ(delete_chars(13, false), TRUE);  // "e\rtwo\rthree\rf"
    EXPECT_EQ(current_text(), "onour\n");
    Line* l = line_at(1);
    EXPECT_EQ(far->dot_line, l);
    EXPECT_EQ(far->dot_offset, 2);
    EXPECT_EQ(far->top_line, l);
    EXPECT_EQ(far->mark_line[2], l);
    EXPECT_EQ(far->mark_offset[2], 2);
}

TEST_F(LineEditTest, LongLinesPastSixteenBits) {
    // 40000 exceeds a signed 16-bit value and 70000 an unsigned one, so a length or offset kept in
    // either type would show up here.
    for (int32_t length : {40000, 70000}) {
        set_current_text("");
        ASSERT_EQ(insert_chars(length, 'x'), TRUE);
        ASSERT_EQ(insert_chars(1, 'y'), TRUE);
        EXPECT_EQ(line_at(1)->used, length + 1);
        place_dot(1, length - 5);
        ASSERT_EQ(insert_newline(), TRUE);
        EXPECT_EQ(line_at(1)->used, length - 5);
        EXPECT_EQ(line_at(2)->used, 6);
        place_dot(1, length - 5);
        ASSERT_EQ(delete_chars(1, false), TRUE);  // join back
        EXPECT_EQ(current_text(), std::string(length, 'x') + "y\n");
        place_dot(1, length);
        ASSERT_EQ(delete_chars(-(length - 1), false), TRUE);
        EXPECT_EQ(current_text(), "xy\n");
        EXPECT_EQ(cur_window()->dot_offset, 1);
    }
}

TEST_F(LineEditTest, InsertStringBreaksLinesAtCarriageReturns) {
    set_current_text("<>");
    place_dot(1, 1);
    ASSERT_EQ(insert_string("ab\rcd\r"), TRUE);
    EXPECT_EQ(current_text(), "<ab\ncd\n>\n");
    EXPECT_EQ(cur_window()->dot_line, line_at(3));
    EXPECT_EQ(cur_window()->dot_offset, 0);
}

TEST_F(LineEditTest, ViewModeRefusesEveryPrimitive) {
    set_current_text("abc");
    cur_buffer()->modes |= MD_VIEW;
    place_dot(1, 1);
    // A refusal has to come before any side effect: no undo record is added and the buffer is not
    // marked changed.
    int records = cur_buffer()->undo_count;
    EXPECT_EQ(insert_chars(1, 'x'), FALSE);
    EXPECT_EQ(insert_string("xy"), FALSE);
    EXPECT_EQ(insert_newline(), FALSE);
    EXPECT_EQ(delete_chars(1, false), FALSE);
    EXPECT_EQ(delete_newline(), FALSE);
    EXPECT_EQ(overwrite_string("zz"), FALSE);
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_EQ(cur_buffer()->undo_count, records);
    EXPECT_FALSE(cur_buffer()->flags & BF_CHANGED);
}

TEST_F(LineEditTest, FirstEditMarksBufferChangedAndFlagsModeLine) {
    set_current_text("abc");
    // Cleared so that the flags seen below come from the insertion alone.
    cur_window()->flags = 0;
    place_dot(1, 0);
    ASSERT_EQ(insert_chars(1, 'x'), TRUE);
    EXPECT_TRUE(cur_buffer()->flags & BF_CHANGED);
    EXPECT_EQ(cur_window()->flags & (WIN_EDITED | WIN_MODELINE), WIN_EDITED | WIN_MODELINE);
}

TEST_F(LineEditTest, OverwriteReplacesUnderTheDotAndKeepsWideTabs) {
    set_current_text("ab\tc");
    place_dot(1, 0);
    // "X" and "Y" replace "a" and "b", but "Z" is inserted in front of the tab, so the line grows
    // by one character.
    ASSERT_EQ(overwrite_string("XYZ"), TRUE);  // the tab at offset 2 stays: 2 % 8 != 7
    EXPECT_EQ(current_text(), "XYZ\tc\n");
}

TEST_F(LineEditTest, ReplaceCurrentLine) {
    set_current_text("one\ntwo\nthree");
    place_dot(2, 2);
    ASSERT_EQ(replace_current_line("TWO"), TRUE);
    EXPECT_EQ(current_text(), "one\nTWO\nthree\n");
    EXPECT_EQ(cur_window()->dot_line, line_at(2));
    // The whole line is killed with its line break, although the dot stood at offset 2.
    EXPECT_EQ(kill_text(), "two\r");
    place_dot(3, 0);
    ASSERT_EQ(replace_current_line("last"), TRUE);  // the last line: no extra line
    EXPECT_EQ(current_text(), "one\nTWO\nlast\n");
    place_dot(3, 0);
    // An empty replacement leaves an empty line in place; the line itself is not removed.
    ASSERT_EQ(replace_current_line(""), TRUE);
    EXPECT_EQ(current_text(), "one\nTWO\n\n");
    EXPECT_EQ(current_line_text(), "");
}

TEST_F(LineEditTest, CurrentLineTextStopsAt127Bytes) {
    set_current_text(std::string(300, 'q'));
    place_dot(1, 0);
    EXPECT_EQ(current_line_text(), std::string(127, 'q'));
}

TEST_F(LineEditTest, AppendLineSetsSavedDotOnce) {
    Buffer* b = find_buffer("list", true, BF_INVISIBLE);
    ASSERT_EQ(b->dot_line, b->header_line);
    ASSERT_EQ(append_line(b, "first"), TRUE);
    ASSERT_EQ(append_line(b, "second"), TRUE);
    // The first append moves the saved dot off the header line, and the second leaves it there.
    EXPECT_EQ(b->dot_line, b->header_line->next);
    EXPECT_EQ(buffer_text(b), "first\nsecond\n");
    EXPECT_FALSE(b->flags & BF_CHANGED);
}

TEST_F(LineEditTest, LineFreeMovesSavedPositionsOfUndisplayedBuffers) {
    Buffer* b = find_buffer("hidden", true, 0);
    EXPECT_EQ(append_line(b, "a"), TRUE);
    EXPECT_EQ(append_line(b, "b"), TRUE);
    Line* first = b->header_line->next;
    b->dot_line = first;
    b->dot_offset = 1;
    b->mark_line[5] = first;
    b->mark_offset[5] = 1;
    // No window shows this buffer, so the positions to repair are those saved in the buffer
    // itself. They go to the start of the next line.
    line_free(first);
    EXPECT_EQ(b->dot_line, b->header_line->next);
    EXPECT_EQ(b->dot_offset, 0);
    EXPECT_EQ(b->mark_line[5], b->header_line->next);
    EXPECT_EQ(buffer_text(b), "b\n");
}

// The cached line number must agree with a walk from the top after every kind of change.
TEST_F(LineEditTest, LineNumberCacheFollowsSplitsJoinsAndFrees) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "line" + std::to_string(i) + "\n";
    set_current_text(text);
    Buffer* b = cur_buffer();
    auto check = [&](const char* what) {
        for (int k : {1, 7, 25, 49, 50}) {
            Line* l = line_at(k);
            EXPECT_EQ(line_number(b, l), walk_number(l)) << what << " line " << k;
        }
        EXPECT_EQ(line_number(b, b->header_line), walk_number(b->header_line)) << what;
    };
    place_dot(30, 2);
    // Asking for a number first puts the cache at or beyond the place about to change, where a
    // missed update would give a wrong count. Each later step does the same, since check moves the
    // cache with its own queries.
    line_number(b, line_at(30));
    ASSERT_EQ(insert_newline(), TRUE);
    check("split");
    place_dot(10, 0);
    line_number(b, line_at(40));
    ASSERT_EQ(delete_chars(-1, false), TRUE);
    check("join");
    line_number(b, line_at(20));
    line_free(line_at(5));
    check("free");
    line_number(b, line_at(45));
    Line* fresh = line_alloc(3);
    // The text is filled in before the line is linked, so the buffer does not hold a line with
    // unset bytes.
    std::memcpy(fresh->text(), "new", 3);
    line_link_before(fresh, line_at(3));
    check("link");
    place_dot(1, 0);
    line_number(b, b->header_line);
    // One line becomes two while the cache is at the header line, so its number must rise by one.
    ASSERT_EQ(replace_current_line("x\ry"), TRUE);
    check("replace");
}

}  // namespace
