// The text primitives on the text model alone: capacity policy, view fix-ups, deletion
// and joins, with nothing of the editor above the text model linked in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ground/status.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_pool.h"
#include "text/undo.h"
#include "text_alone.h"

namespace {

using LineEditAlone = TextAlone;

// The line object is compared by address: the 16th byte must land in the same block, while the
// 17th finds 16 bytes full and takes the capacity to the next multiple, 32.
TEST_F(LineEditAlone, TypingGrowsLineInSixteenByteSteps) {
    set_text("");
    // With no text the dot can only stand on the header line, so the first character has to create
    // a line in front of it.
    ASSERT_EQ(a.dot_line, buffer->header_line);
    ASSERT_EQ(insert_chars(1, 'a'), TRUE);
    Line* first = line_at(1);
    EXPECT_EQ(first->capacity(), 16);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(insert_chars(1, 'a'), TRUE);
    EXPECT_EQ(line_at(1), first);  // 16 bytes still fit
    ASSERT_EQ(insert_chars(1, 'b'), TRUE);
    EXPECT_EQ(line_at(1)->capacity(), 32);
    EXPECT_EQ(text(), std::string(16, 'a') + "b\n");
    EXPECT_EQ(a.dot_line, line_at(1));
    EXPECT_EQ(a.dot_offset, 17);
}

// A line typed one byte at a time through every block size up to a large block, with
// the other view's places before and after the dot kept: each copy into a bigger
// block must carry the text and the places whole.
TEST_F(LineEditAlone, TypedLineGrowsThroughEveryBlockSize) {
    set_text("<>");
    place_dot(1, 1);
    // The saved dot equals the insertion point and must stay at 1 throughout; the mark sits after
    // ">" and moves right by one with each character.
    b.dot_line = b.mark_line[0] = line_at(1);
    b.dot_offset = 1;
    b.mark_offset[0] = 2;
    std::string typed;
    const int length = static_cast<int>(LINE_POOL_MAX_BYTES) * 3;
    for (int i = 0; i < length; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ASSERT_EQ(insert_chars(1, c), TRUE);
        typed += c;
        ASSERT_GE(line_at(1)->capacity(), line_at(1)->used) << i;
        // Comparing the whole line on every pass makes a bad copy fail at the length where it
        // happens; the streamed i names that length.
        ASSERT_EQ(std::string_view(line_at(1)->text(), static_cast<size_t>(line_at(1)->used)), "<" + typed + ">") << i;
    }
    EXPECT_GT(line_at(1)->capacity(), static_cast<int32_t>(LINE_POOL_MAX_BYTES));
    EXPECT_EQ(b.dot_line, line_at(1));
    EXPECT_EQ(b.dot_offset, 1);
    EXPECT_EQ(b.mark_line[0], line_at(1));
    EXPECT_EQ(b.mark_offset[0], length + 2);
    // And back down by deletion, then away by undo.
    ASSERT_EQ(delete_chars(-(length - 1), false), TRUE);
    EXPECT_EQ(text(), "<a>\n");
    // The deletion takes length - 1 bytes ahead of the mark: length + 2 - (length - 1) = 3, just
    // after ">".
    EXPECT_EQ(b.mark_offset[0], 3);
    // No command boundary was recorded since set_text dropped the history, so undo_command runs
    // through the deletion and all the typing in one call.
    ASSERT_EQ(undo_command(buffer), TRUE);
    EXPECT_EQ(text(), "<>\n");
}

// A move to a larger block shows as a new dot line pointer, so counting pointer changes counts the
// copies. Growing by 16 bytes at a time would need 20000 / 16 = 1250 of them; growth in proportion
// to the length needs at most two here.
TEST_F(LineEditAlone, LongLineGrowsInProportionToItsLength) {
    // Typing into a long line must not copy it every 16 characters.
    set_text(std::string(100000, 'x'));
    place_dot(1, 50000);
    int copies = 0;
    for (int i = 0; i < 20000; ++i) {
        Line* before = a.dot_line;
        ASSERT_EQ(insert_chars(1, 'a' + i % 26), TRUE);
        copies += a.dot_line != before;
    }
    EXPECT_LE(copies, 2);
    std::string typed;
    for (int i = 0; i < 20000; ++i) typed += static_cast<char>('a' + i % 26);
    EXPECT_EQ(text(), std::string(50000, 'x') + typed + std::string(50000, 'x') + "\n");
    EXPECT_EQ(a.dot_offset, 70000);
}

TEST_F(LineEditAlone, ExactCapacityForSplitJoinAndAppend) {
    set_text("abcdef\nxy");
    EXPECT_EQ(line_at(1)->capacity(), 6);  // appended
    place_dot(1, 2);
    ASSERT_EQ(insert_newline(), TRUE);
    // The split allocates only the front part, "ab", at its exact size. The tail stays in the old
    // line, which keeps its room for 6 bytes.
    EXPECT_EQ(line_at(1)->capacity(), 2);
    place_dot(2, 4);
    ASSERT_EQ(delete_chars(1, false), TRUE);  // "cdef" joins "xy" in its own room
    EXPECT_EQ(text(), "ab\ncdefxy\n");
    // "cdef" uses 4 of its 6 bytes and "xy" needs 2, so the join fits without a new allocation.
    EXPECT_EQ(line_at(2)->capacity(), 6);
}

// Only the editing view's dot moves past the inserted text. Other dots and all marks standing
// exactly at the insertion point stay in front of it, while places further right shift by the
// inserted length.
TEST_F(LineEditAlone, OtherViewDotAtInsertionPointStaysBefore) {
    set_text("abc");
    place_dot(1, 1);
    b.dot_line = line_at(1);
    b.dot_offset = 1;
    a.mark_line[0] = line_at(1);
    a.mark_offset[0] = 1;
    b.mark_line[3] = line_at(1);
    b.mark_offset[3] = 2;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(insert_chars(1, 'x'), TRUE);  // forces a new line
    // The old line may have been replaced on the way from 3 to 23 bytes, so the pointer is fetched
    // again; each saved place must name the current line.
    Line* l = line_at(1);
    EXPECT_EQ(a.dot_line, l);
    EXPECT_EQ(a.dot_offset, 21);
    EXPECT_EQ(b.dot_line, l);
    EXPECT_EQ(b.dot_offset, 1);
    EXPECT_EQ(a.mark_line[0], l);
    EXPECT_EQ(a.mark_offset[0], 1);
    // This mark was one byte past the insertion point: 2 + 20 = 22.
    EXPECT_EQ(b.mark_offset[3], 22);
    EXPECT_EQ(b.top_line, l);
    EXPECT_TRUE(b.flags & WIN_REDRAW);  // two views: every row redrawn
}

// Splitting at offset 0 puts an empty line in front and leaves the old line object holding all the
// text. Dots and marks stay on it with unchanged offsets, but a view's top moves to the new line
// so that the empty line is shown.
TEST_F(LineEditAlone, SplitAtOffsetZeroKeepsPositionsOnSecondLine) {
    set_text("abc\nz");
    Line* l = line_at(1);
    place_dot(1, 0);
    b.dot_line = l;
    b.dot_offset = 2;
    a.mark_line[1] = l;
    a.mark_offset[1] = 0;
    a.top_line = l;
    ASSERT_EQ(insert_newline(), TRUE);
    EXPECT_EQ(text(), "\nabc\nz\n");
    EXPECT_EQ(line_at(2), l);
    EXPECT_EQ(a.dot_line, l);
    EXPECT_EQ(a.dot_offset, 0);
    EXPECT_EQ(b.dot_line, l);
    EXPECT_EQ(b.dot_offset, 2);
    EXPECT_EQ(a.mark_line[1], l);
    EXPECT_EQ(a.top_line, line_at(1));
}

// The old line object becomes the second line, so places before the split must change line and
// keep their offset, while places after it keep the line and lose the split offset: 5 - 3 = 2.
TEST_F(LineEditAlone, SplitMovesPositionsBeforeTheDotToTheNewLine) {
    set_text("abcdef");
    place_dot(1, 3);
    b.dot_line = line_at(1);
    b.dot_offset = 1;
    b.mark_line[0] = line_at(1);
    b.mark_offset[0] = 5;
    ASSERT_EQ(insert_newline(), TRUE);
    EXPECT_EQ(text(), "abc\ndef\n");
    EXPECT_EQ(b.dot_line, line_at(1));
    EXPECT_EQ(b.dot_offset, 1);
    EXPECT_EQ(b.mark_line[0], line_at(2));
    EXPECT_EQ(b.mark_offset[0], 2);
    EXPECT_EQ(a.dot_line, line_at(2));
    EXPECT_EQ(a.dot_offset, 0);
}

// Characters go in the order "c", line break, "b", yet each must be put at the front of the kill
// so that it reads as the text did.
TEST_F(LineEditAlone, BackwardDeleteAcrossLineBreakKillsInTextOrder) {
    set_text("ab\ncd");
    place_dot(2, 1);
    kill_next();
    ASSERT_EQ(delete_chars(-3, true), TRUE);
    EXPECT_EQ(text(), "ad\n");
    EXPECT_EQ(kill_text(), "b\rc");
    EXPECT_EQ(a.dot_line, line_at(1));
    EXPECT_EQ(a.dot_offset, 1);
}

TEST_F(LineEditAlone, ForwardDeleteAcrossLinesKillsInOrderAndFixesPositions) {
    set_text("abc\ndef\nghi");
    b.dot_line = line_at(3);
    b.dot_offset = 2;
    b.mark_line[0] = line_at(2);
    b.mark_offset[0] = 1;
    place_dot(1, 1);
    kill_next();
    // The count includes line breaks: 2 for "bc", 1, 3 for "def", 1, and 1 for "g" make 8.
    ASSERT_EQ(delete_chars(8, true), TRUE);  // "bc\rdef\rg"
    EXPECT_EQ(text(), "ahi\n");
    EXPECT_EQ(kill_text(), "bc\rdef\rg");
    Line* l = line_at(1);
    EXPECT_EQ(b.dot_line, l);
    EXPECT_EQ(b.dot_offset, 2);  // stays before "i"
    EXPECT_EQ(b.mark_line[0], l);
    // The line holding this mark is gone, so the mark falls back to the point where the deletion
    // began.
    EXPECT_EQ(b.mark_offset[0], 1);
}

// One forward deletion of a single character: the text to load, where the dot goes, the status
// expected and the text left. A line number one past the last stands for the header line.
struct EndCase {
    const char* text;
    int line;
    int32_t offset;
    int expected;
    const char* after;
};

TEST_F(LineEditAlone, DeletingAtTheEnds) {
    const EndCase cases[] = {
        {"ab\ncd", 2, 2, TRUE, "ab\ncd\n"},  // end of the last line: nothing to join
        {"ab\n\n", 2, 0, TRUE, "ab\n"},       // an empty last line goes
        {"ab", 2, 0, FALSE, "ab\n"},          // the header line: end of buffer
    };
    for (const EndCase& c : cases) {
        set_text(c.text);
        place_dot(c.line, c.offset);
        EXPECT_EQ(delete_chars(1, false), c.expected) << c.text;
        EXPECT_EQ(text(), c.after) << c.text;
    }
}

// A delete that has nothing to join still succeeds, so a repeat count of 50 must not leave 50 line
// breaks in the undo list or the kill.
TEST_F(LineEditAlone, RepeatedDeleteAtEndOfBufferRecordsNoPhantomLineBreaks) {
    set_text("ab");
    place_dot(1, 2);
    int before = buffer->undo_count;
    kill_next();
    EXPECT_EQ(delete_chars(50, true), TRUE);
    EXPECT_EQ(text(), "ab\n");
    EXPECT_EQ(buffer->undo_count, before);
    EXPECT_TRUE(kill_empty());
}

TEST_F(LineEditAlone, BackwardDeleteAtStartOfBufferFails) {
    set_text("ab");
    place_dot(1, 1);
    // FALSE does not mean untouched: the "a" before the dot is deleted first, then the start of
    // the buffer stops the remaining four steps.
    EXPECT_EQ(delete_chars(-5, false), FALSE);
    EXPECT_EQ(text(), "b\n");
    set_text("");
    EXPECT_EQ(delete_chars(-1, false), FALSE);
}

// A third view, as one on another screen would be: it is kept valid as well.
TEST_F(LineEditAlone, EveryViewOfTheBufferStaysValid) {
    set_text("one\ntwo\nthree\nfour");
    View far;
    view_attach(&far, buffer);
    far.dot_line = line_at(3);
    far.dot_offset = 4;
    far.top_line = line_at(2);
    far.mark_line[2] = line_at(4);
    far.mark_offset[2] = 1;
    place_dot(1, 2);
    ASSERT_EQ(delete_chars(13, false), TRUE);  // "e\rtwo\rthree\rf"
    EXPECT_EQ(text(), "onour\n");
    Line* l = line_at(1);
    EXPECT_EQ(far.dot_line, l);
    EXPECT_EQ(far.dot_offset, 2);
    EXPECT_EQ(far.top_line, l);
    EXPECT_EQ(far.mark_line[2], l);
    EXPECT_EQ(far.mark_offset[2], 2);
    // The view is a local variable and the buffer's list points to it, so it has to leave the list
    // before it goes out of scope.
    view_detach(&far);
}

TEST_F(LineEditAlone, LongLinesPastSixteenBits) {
    // 40000 exceeds a signed 16-bit length and 70000 an unsigned one, so a narrowed offset or size
    // would show in one of the two rounds.
    for (int32_t length : {40000, 70000}) {
        set_text("");
        ASSERT_EQ(insert_chars(length, 'x'), TRUE);
        ASSERT_EQ(insert_chars(1, 'y'), TRUE);
        EXPECT_EQ(line_at(1)->used, length + 1);
        place_dot(1, length - 5);
        ASSERT_EQ(insert_newline(), TRUE);
        EXPECT_EQ(line_at(1)->used, length - 5);
        // Five "x" and the "y" remain after the split point.
        EXPECT_EQ(line_at(2)->used, 6);
        place_dot(1, length - 5);
        ASSERT_EQ(delete_chars(1, false), TRUE);  // join back
        EXPECT_EQ(text(), std::string(length, 'x') + "y\n");
        place_dot(1, length);
        ASSERT_EQ(delete_chars(-(length - 1), false), TRUE);
        EXPECT_EQ(text(), "xy\n");
        EXPECT_EQ(a.dot_offset, 1);
    }
}

TEST_F(LineEditAlone, InsertStringBreaksLinesAtCarriageReturns) {
    set_text("<>");
    place_dot(1, 1);
    ASSERT_EQ(insert_string("ab\rcd\r"), TRUE);
    EXPECT_EQ(text(), "<ab\ncd\n>\n");
    EXPECT_EQ(a.dot_line, line_at(3));
    EXPECT_EQ(a.dot_offset, 0);
}

TEST_F(LineEditAlone, ViewModeRefusesEveryPrimitive) {
    set_text("abc");
    buffer->modes |= MD_VIEW;
    place_dot(1, 1);
    // The count is taken after loading, so a refused primitive that still wrote an undo record
    // would be noticed.
    int records = buffer->undo_count;
    EXPECT_EQ(insert_chars(1, 'x'), FALSE);
    EXPECT_EQ(insert_string("xy"), FALSE);
    EXPECT_EQ(insert_newline(), FALSE);
    EXPECT_EQ(delete_chars(1, false), FALSE);
    EXPECT_EQ(delete_newline(), FALSE);
    EXPECT_EQ(overwrite_string("zz"), FALSE);
    EXPECT_EQ(text(), "abc\n");
    EXPECT_EQ(buffer->undo_count, records);
    EXPECT_FALSE(buffer->flags & BF_CHANGED);
}

TEST_F(LineEditAlone, FirstEditMarksBufferChangedAndFlagsModeLine) {
    // TearDown detaches this view once more, so view_detach has to accept a view that is already
    // off the list.
    view_detach(&b);  // one view: only the dot line is rebuilt
    set_text("abc");
    // Cleared after set_text so that the flags checked below come from the insertion alone.
    a.flags = 0;
    place_dot(1, 0);
    ASSERT_EQ(insert_chars(1, 'x'), TRUE);
    EXPECT_TRUE(buffer->flags & BF_CHANGED);
    EXPECT_EQ(a.flags & (WIN_EDITED | WIN_MODELINE), WIN_EDITED | WIN_MODELINE);
}

TEST_F(LineEditAlone, OverwriteReplacesUnderTheDotAndKeepsWideTabs) {
    set_text("ab\tc");
    place_dot(1, 0);
    // "X" and "Y" replace "a" and "b", but "Z" is inserted before the tab, so the line grows from
    // 4 to 5 bytes.
    ASSERT_EQ(overwrite_string("XYZ"), TRUE);  // the tab at offset 2 stays: 2 % 8 != 7
    EXPECT_EQ(text(), "XYZ\tc\n");
}

TEST_F(LineEditAlone, CurrentLineTextStopsAt127Bytes) {
    set_text(std::string(300, 'q'));
    place_dot(1, 0);
    EXPECT_EQ(current_line_text(), std::string(127, 'q'));
}

// A new buffer's saved dot is on the header line. The first append moves it to the first line;
// later ones must leave it there, and appending does not count as a change.
TEST_F(LineEditAlone, AppendLineSetsSavedDotOnce) {
    Buffer* list = find_buffer("list", true, BF_INVISIBLE);
    ASSERT_EQ(list->dot_line, list->header_line);
    ASSERT_EQ(append_line(list, "first"), TRUE);
    ASSERT_EQ(append_line(list, "second"), TRUE);
    EXPECT_EQ(list->dot_line, list->header_line->next);
    EXPECT_EQ(buffer_text(list), "first\nsecond\n");
    EXPECT_FALSE(list->flags & BF_CHANGED);
}

// This buffer has no view, so its places are kept in the buffer record itself. Freeing their line
// must move them to the start of the next one, or they would point to freed memory.
TEST_F(LineEditAlone, LineFreeMovesSavedPositionsOfUndisplayedBuffers) {
    Buffer* hidden = find_buffer("hidden", true, 0);
    EXPECT_EQ(append_line(hidden, "a"), TRUE);
    EXPECT_EQ(append_line(hidden, "b"), TRUE);
    Line* first = hidden->header_line->next;
    hidden->dot_line = first;
    hidden->dot_offset = 1;
    hidden->mark_line[5] = first;
    hidden->mark_offset[5] = 1;
    line_free(first);
    EXPECT_EQ(hidden->dot_line, hidden->header_line->next);
    EXPECT_EQ(hidden->dot_offset, 0);
    EXPECT_EQ(hidden->mark_line[5], hidden->header_line->next);
    EXPECT_EQ(buffer_text(hidden), "b\n");
}

// The cached line number must agree with a walk from the top after every kind of change.
TEST_F(LineEditAlone, LineNumberCacheFollowsSplitsJoinsAndFrees) {
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += "line" + std::to_string(i) + "\n";
    set_text(lines);
    // Asks for numbers near both ends and in the middle, then for the header line, whose number is
    // the line count plus one.
    auto check = [&](const char* what) {
        for (int k : {1, 7, 25, 49, 50}) {
            Line* l = line_at(k);
            EXPECT_EQ(line_number(buffer, l), walk_number(l)) << what << " line " << k;
        }
        EXPECT_EQ(line_number(buffer, buffer->header_line), walk_number(buffer->header_line)) << what;
    };
    place_dot(30, 2);
    // Each change below is preceded by a query so that the cache holds a known line, here the very
    // one about to be split.
    line_number(buffer, line_at(30));
    ASSERT_EQ(insert_newline(), TRUE);
    check("split");
    place_dot(10, 0);
    // The cached line lies below the join, so its number must drop from 40 to 39.
    line_number(buffer, line_at(40));
    ASSERT_EQ(delete_chars(-1, false), TRUE);
    check("join");
    line_number(buffer, line_at(20));
    line_free(line_at(5));
    check("free");
    // Linking a line in above the cached one is the opposite case: 45 must become 46.
    line_number(buffer, line_at(45));
    Line* fresh = line_alloc(3);
    std::memcpy(fresh->text(), "new", 3);
    line_link_before(fresh, line_at(3));
    check("link");
}

}  // namespace
