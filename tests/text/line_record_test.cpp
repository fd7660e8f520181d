// The line record: links reach across the whole range, a line keeps its capacity and
// its pool block right through edits in any of its forms (exact, with a slack block,
// with room, long), and running out of room in the range fails cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ground/message.h"
#include "support/editor_fixture.h"
#include "commands/editing_commands.h"
#include "services/core/editor_buffers.h"
#include "support/session.h"
#include "text/line_internal.h"
#include "text/line_pool.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

class LineRecordTest : public EditorFixture {
protected:
    void TearDown() override {
        line_pool_limit_room(SIZE_MAX);
        memory_fail_next(0);
    }
};

std::string pattern(int32_t length, int seed) {
    std::string text(static_cast<size_t>(length), ' ');
    for (int32_t i = 0; i < length; ++i) text[static_cast<size_t>(i)] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

TEST_F(LineRecordTest, LinksReachEveryPlaceOfTheRange) {
    line_release(line_alloc(1));  // the range is reserved by the first line
    LinePoolRange range = line_pool_range();
    ASSERT_NE(range.base, nullptr);
    ASSERT_GE(range.bytes, std::size_t{16} << 20);
    // The far end needs every bit of an offset: a 32-bit product would wrap.
    const std::size_t places[] = {4, 4096, range.bytes / 2, range.bytes - 12, range.bytes - 4};
    for (std::size_t at : places) {
        auto* target = reinterpret_cast<Line*>(range.base + at);
        LineLink link{};
        link = target;
        EXPECT_EQ(static_cast<Line*>(link), target) << at;
        LineLink copy{};
        copy = link;
        EXPECT_EQ(static_cast<Line*>(copy), target) << at;
    }
    LineLink none{};
    none = static_cast<Line*>(nullptr);
    EXPECT_EQ(static_cast<Line*>(none), nullptr);
}

// After an edit the line must still give back the block it was made with: a line of
// the same request made right after its release gets the very same block.
void expect_block_returns(Line* line, int32_t original_length) {
    Line* guard = line_alloc(1);  // keeps the released block off the top of the pool
    line_release(line);
    Line* again = line_alloc(original_length);
    EXPECT_EQ(again, line) << "length " << original_length;
    line_release(again);
    line_release(guard);
}

TEST_F(LineRecordTest, ShorteningAnExactLineKeepsItsTextAndItsBlock) {
    struct Case {
        int32_t length, kept;
    };
    // Within the rounding, one to three 4-byte steps less (a slack block), four steps
    // and more (room stored), to nothing; short, past the small classes and long.
    const Case cases[] = {{63, 62},     {63, 59},     {63, 55},  {63, 51},      {63, 47},     {63, 40},
                          {63, 0},      {1, 0},       {1017, 1013}, {1100, 1099}, {1100, 1000}, {1100, 3},
                          {16382, 100}, {40000, 39999}, {40000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " -> " << c.kept);
        std::string text = pattern(c.length, c.kept);
        Line* line = line_alloc(c.length);
        ASSERT_NE(line, nullptr);
        std::memcpy(line->text(), text.data(), text.size());
        EXPECT_EQ(line->capacity(), c.length);
        line_set_used(line, c.kept);
        EXPECT_EQ(line->view(), text.substr(0, static_cast<size_t>(c.kept)));
        EXPECT_GE(line->capacity(), c.kept);
        // Shortening again keeps what the first one stored.
        if (c.kept > 0) {
            line_set_used(line, c.kept - 1);
            EXPECT_EQ(line->view(), text.substr(0, static_cast<size_t>(c.kept - 1)));
        }
        expect_block_returns(line, c.length);
    }
}

TEST_F(LineRecordTest, EditsKeepTextAndCapacityInEveryForm) {
    // Typed into, shortened and joined: every line read back is what the edits made,
    // and no line holds more than its room.
    const int32_t lengths[] = {0, 5, 63, 64, 1020, 1100, 16382, 16383, 40000};
    for (int32_t length : lengths) {
        SCOPED_TRACE(length);
        std::string text = pattern(length, 3);
        set_current_text(text + "\nxy");
        ASSERT_EQ(line_at(1)->capacity(), length);  // read at its exact length
        place_dot(1, length / 2);
        record_undo_char(UNDO_CMND, 0, 0);
        ASSERT_EQ(insert_string("INSERTED"), TRUE);
        std::string expect = text.substr(0, static_cast<size_t>(length / 2)) + "INSERTED" +
                             text.substr(static_cast<size_t>(length / 2));
        ASSERT_EQ(line_at(1)->view(), expect);
        EXPECT_GE(line_at(1)->capacity(), line_at(1)->used);
        // Shortened far below where the room was made, then past the end.
        place_dot(1, 0);
        long cut = std::min<long>(length, 1000);
        record_undo_char(UNDO_CMND, 0, 0);
        ASSERT_EQ(delete_chars(cut, false), TRUE);
        expect.erase(0, static_cast<size_t>(cut));
        ASSERT_EQ(line_at(1)->view(), expect);
        place_dot(1, line_at(1)->used);
        record_undo_char(UNDO_CMND, 0, 0);
        ASSERT_EQ(delete_chars(1, false), TRUE);  // joins "xy"
        EXPECT_EQ(current_text(), expect + "xy\n");
        EXPECT_GE(line_at(1)->capacity(), line_at(1)->used);
        // Undo brings the text back through the same primitives.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cmd_undo(FALSE, 1), TRUE);
        EXPECT_EQ(current_text(), text + "\nxy\n");
    }
}

TEST_F(LineRecordTest, ALineGrownPastTheSmallClassesAndShrunkBackKeepsItsText) {
    set_current_text("start");
    place_dot(1, 5);
    std::string expect = "start";
    for (int i = 0; i < 300; ++i) {  // one character at a time, through every growth
        ASSERT_EQ(insert_chars(1, 'a' + i % 26), TRUE);
        expect += static_cast<char>('a' + i % 26);
    }
    ASSERT_EQ(insert_string(pattern(2000, 1)), TRUE);
    expect += pattern(2000, 1);
    EXPECT_EQ(line_at(1)->view(), expect);
    EXPECT_GT(line_at(1)->capacity(), static_cast<int32_t>(LINE_POOL_MAX_BYTES));
    place_dot(1, 3);
    ASSERT_EQ(delete_chars(static_cast<long>(expect.size()) - 6, false), TRUE);
    expect.erase(3, expect.size() - 6);
    EXPECT_EQ(current_text(), expect + "\n");
    // The freed large block serves a large line again, and the text stays right.
    Line* big = line_alloc(3000);
    ASSERT_NE(big, nullptr);
    std::memset(big->text(), 'z', 3000);
    EXPECT_EQ(current_text(), expect + "\n");
    line_release(big);
}

TEST_F(LineRecordTest, NoRoomLeftInTheRangeFailsAndLosesNothing) {
    set_current_text("abcdef");
    place_dot(1, 6);
    line_pool_limit_room(0);
    EXPECT_EQ(insert_chars(1, 'x'), FALSE);  // an exact line must move to grow
    EXPECT_EQ(message_state.lastmesg, "%Out of memory");
    EXPECT_EQ(current_text(), "abcdef\n");
    EXPECT_EQ(line_alloc_capacity(LINE_MAX_LENGTH), nullptr);  // the longest line too
    EXPECT_EQ(line_alloc(5000), nullptr);
    // Shortening needs no memory.
    place_dot(1, 0);
    EXPECT_EQ(delete_chars(2, false), TRUE);
    EXPECT_EQ(current_text(), "cdef\n");
    line_pool_limit_room(SIZE_MAX);
    place_dot(1, 4);
    EXPECT_EQ(insert_chars(1, 'x'), TRUE);
    EXPECT_EQ(current_text(), "cdefx\n");
}

TEST_F(LineRecordTest, InjectedFailureCountsOneAttemptForALargeBlock) {
    Buffer* b = find_buffer("history", true, 0);
    switch_to_buffer(b);
    for (Buffer* other = text_state.buffer_list; other; other = other->next) discard_undo(other);
    set_current_text("");
    for (int i = 0; i < 4; ++i) {
        record_undo(UNDO_CMND, 0, nullptr);
        EXPECT_EQ(insert_chars(1, 'a'), TRUE);
    }
    // Above the small classes, and large enough to give its pages back when freed.
    for (int32_t length : {5000, 3000000}) {
        SCOPED_TRACE(length);
        int records = b->undo_count;
        ASSERT_GT(records, 0);
        memory_fail_next(1);  // the first attempt fails: one record goes, the retry succeeds
        Line* line = line_alloc(length);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(b->undo_count, records - 1);
        std::memset(line->text(), 'q', static_cast<size_t>(length));
        line_release(line);
    }
    memory_fail_next(-1);  // every attempt fails: all history goes, then a clean failure
    EXPECT_EQ(line_alloc(5000), nullptr);
    EXPECT_EQ(b->undo_count, 0);
    EXPECT_EQ(message_state.lastmesg, "%Out of memory");
}

}  // namespace
