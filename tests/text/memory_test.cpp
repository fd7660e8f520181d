// The allocator under memory exhaustion: undo history is given up, oldest first, from
// the least recently used buffer, and failing operations change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "commands/editing_commands.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/line_internal.h"
#include "text/line_pool.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// Standard strings and containers allocate with operator new, replaced below for this
// test program: blocks larger than new_limit fail, as when memory runs out in the
// middle of a large copy (0: nothing fails).
std::size_t new_limit = 0;

// A request over the limit throws before the loop, so the new handler isn't consulted: with a
// limit of 65536, a block of 65536 bytes goes through and one of 65537 throws.
void* new_block(std::size_t size) {
    if (new_limit != 0 && size > new_limit) throw std::bad_alloc();
    for (;;) {
        // operator new must return a non-null pointer even for size 0, while malloc(0) may return
        // null, so one byte is asked for instead.
        if (void* block = std::malloc(size ? size : 1)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // The handler may release memory or throw; when it returns, malloc is tried again, as the
        // standard requires of operator new.
        handler();
    }
}

// The limit for one scope.
struct NewLimit {
    // Scopes must not be nested: the destructor sets the limit to 0, not to the value it had
    // before. Copying is deleted because a copy's destructor would lift the limit while the first
    // object is still in scope.
    explicit NewLimit(std::size_t bytes) { new_limit = bytes; }
    ~NewLimit() { new_limit = 0; }
    NewLimit(const NewLimit&) = delete;
    NewLimit& operator=(const NewLimit&) = delete;
};

}  // namespace

// These replacements hold for the whole test program. Every form of new ends in malloc through
// new_block, so every form of delete below must end in free; changing one side alone would
// mismatch the heap calls.
void* operator new(std::size_t size) { return new_block(size); }
void* operator new[](std::size_t size) { return new_block(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so an escaping bad_alloc would end the program; it is turned into
    // the null that callers of the nothrow form expect.
    try {
        return new_block(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

class MemoryTest : public EditorFixture {
protected:
    // A failed ASSERT leaves a test early, perhaps with failures still armed; they are switched
    // off here so that they don't reach the next test.
    void TearDown() override { memory_fail_next(0); }

    // A buffer made current once (so it has a last_used) with `count` undo records.
    Buffer* buffer_with_records(const char* name, int count) {
        Buffer* b = find_buffer(name, true, 0);
        switch_to_buffer(b);
        set_current_text("");
        for (int i = 0; i < count; ++i) {
            // The boundary before each insertion keeps neighbouring characters from merging into
            // one record, so a larger count gives a longer history.
            record_undo(UNDO_CMND, 0, nullptr);
            EXPECT_EQ(insert_chars(1, 'a' + i), TRUE);
        }
        return b;
    }
    // The list runs from newest to oldest through next, so the last record is the oldest; an empty
    // list gives null.
    static UndoRecord* oldest(Buffer* b) {
        UndoRecord* r = b->undo_list;
        while (r && r->next) r = r->next;
        return r;
    }
};

TEST_F(MemoryTest, FailedAttemptShedsOldestRecordOfLeastRecentlyUsedBuffer) {
    // Records in other buffers could be given up first, which would spoil the counts checked
    // below.
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    Buffer* old_one = buffer_with_records("old", 3);
    Buffer* recent = buffer_with_records("recent", 3);
    ASSERT_LT(old_one->last_used, recent->last_used);
    // Finds the record just before the last one, which must become the oldest after one record is
    // shed. The loop reads next->next, so the list needs at least two records.
    UndoRecord* second_oldest = old_one->undo_list;
    while (second_oldest->next->next) second_oldest = second_oldest->next;
    int old_count = old_one->undo_count, recent_count = recent->undo_count;
    // One attempt fails and the retry succeeds, so exactly one record is the price of this block.
    memory_fail_next(1);
    void* block = memory_alloc(64);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    EXPECT_EQ(old_one->undo_count, old_count - 1);
    EXPECT_EQ(oldest(old_one), second_oldest);
    EXPECT_EQ(recent->undo_count, recent_count);
}

TEST_F(MemoryTest, BuffersWithoutRecordsArePassedOver) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    Buffer* empty = find_buffer("empty", true, 0);
    switch_to_buffer(empty);
    Buffer* full = buffer_with_records("full", 2);
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (b != full) discard_undo(b);  // the hooks of the switches left boundaries
    int full_count = full->undo_count;
    // Two failed attempts in a row must both be paid for by the one buffer that has records, hence
    // full_count - 2 below.
    memory_fail_next(2);
    void* block = memory_alloc(16);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    // The search is expected to set last_used to 0 on a buffer where it finds nothing to shed, the
    // same value as for a buffer never made current.
    EXPECT_EQ(empty->last_used, 0);
    EXPECT_EQ(full->undo_count, full_count - 2);
}

TEST_F(MemoryTest, ExhaustionShedsEverythingThenFails) {
    buffer_with_records("some", 4);
    // With -1 the attempts go on failing until memory_fail_next(0), so the allocator uses up the
    // history it can reach before it returns null.
    memory_fail_next(-1);
    EXPECT_EQ(memory_alloc(16), nullptr);
    // Buffers never made current (last_used 0) are not reclaimed from.
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        if (b->last_used > 0) {
            EXPECT_EQ(b->undo_count, 0) << b->name;
        }
    }
    EXPECT_EQ(find_buffer("some", false, 0)->undo_count, 0);
    memory_fail_next(0);
}

TEST_F(MemoryTest, OutOfMemoryLeavesTextAndUndoUnchanged) {
    set_current_text("0123456789abcdef");
    place_dot(1, 16);
    // Starting from no records, a count of 0 after the failure shows that the failed operation
    // left none behind.
    discard_undo(cur_buffer());
    struct Case {
        const char* what;
        int (*run)();
        const char* message;
    };
    // The first case depends on the 16 characters filling their line, so that one more needs
    // memory. The lambdas capture nothing and so convert to plain function pointers. insert_string
    // ends with a message of its own, unlike the other two.
    const Case cases[] = {
        {"grow", [] { return insert_chars(1, 'x'); }, "%Out of memory"},
        {"split", [] { return insert_newline(); }, "%Out of memory"},
        {"string", [] { return insert_string("xyz"); }, "%Can not insert string"},
    };
    for (const Case& c : cases) {
        memory_fail_next(-1);
        EXPECT_EQ(c.run(), FALSE) << c.what;
        memory_fail_next(0);
        EXPECT_EQ(current_text(), "0123456789abcdef\n") << c.what;
        EXPECT_EQ(cur_buffer()->undo_count, 0) << c.what;
        EXPECT_EQ(cur_window()->dot_offset, 16) << c.what;
        EXPECT_EQ(text_state.kill_ring.yank_length, 0);
        EXPECT_EQ(message_state.lastmesg, c.message) << c.what;
    }
}

TEST_F(MemoryTest, FailedJoinKeepsBothLines) {
    set_current_text("abc\ndef");
    // Offset 3 is the end of "abc", so the one character deleted forward is the line break and the
    // two lines have to be joined.
    place_dot(1, 3);
    discard_undo(cur_buffer());
    memory_fail_next(-1);
    EXPECT_EQ(delete_chars(1, false), FALSE);
    memory_fail_next(0);
    EXPECT_EQ(current_text(), "abc\ndef\n");
    EXPECT_EQ(cur_buffer()->undo_count, 0);
}

TEST_F(MemoryTest, FailedKillChunkKeepsTheText) {
    set_current_text("abc");
    place_dot(1, 0);
    // Starts a new, empty kill, so the deletion below has to allocate a chunk for its text; when
    // that fails, the characters must still be in the line.
    kill_next();
    discard_undo(cur_buffer());
    memory_fail_next(-1);
    EXPECT_EQ(delete_chars(2, true), FALSE);
    memory_fail_next(0);
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_TRUE(kill_empty());
    EXPECT_EQ(cur_buffer()->undo_count, 0);
}

TEST_F(MemoryTest, PartlyInsertedStringIsUndoneExactly) {
    set_current_text("<>");
    place_dot(1, 1);
    discard_undo(cur_buffer());
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(insert_chars(20, '-'), TRUE);  // room to spare: "ab" needs no allocation
    place_dot(1, 21);
    // Drops the record of the dashes, so that the undo at the end can concern only what
    // insert_string managed to put in.
    discard_undo(cur_buffer());
    record_undo(UNDO_CMND, 0, nullptr);
    memory_fail_next(-1);
    // "ab" fits in the line, then the carriage return asks for a new line and fails, so "cd" is
    // not reached. The call returns FALSE but "ab" stays, with a record that undo can use.
    EXPECT_EQ(insert_string("ab\rcd"), FALSE);
    memory_fail_next(0);
    EXPECT_EQ(current_text(), "<" + std::string(20, '-') + "ab>\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "<" + std::string(20, '-') + ">\n");
}

TEST_F(MemoryTest, HugeKillIsYankedWithoutACopyOfIt) {
    set_current_text("");
    kill_next();
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        if (i > 0) {
            ASSERT_EQ(kill_insert(false, '\r'), TRUE);
        }
        for (int k = 0; k < 1000; ++k) ASSERT_EQ(kill_insert(false, 'a' + (i + k) % 26), TRUE);
        for (int k = 0; k < 1000; ++k) expected += static_cast<char>('a' + (i + k) % 26);
        expected += '\n';
    }
    {
        NewLimit limit(64 * 1024);  // the kill is 2 MB: no copy of it may be made
        type_keys("^Y");
    }
    EXPECT_NE(message_line(), "%Out of memory");
    EXPECT_EQ(current_text(), expected);
    // 2000 lines of 1000 characters with 1999 breaks between them make 2,001,999. The expected
    // text is one longer, because the buffer's last line also shows its break.
    EXPECT_EQ(text_state.kill_ring.yank_length, 2000 * 1001 - 1);
    type_keys("^_");
    EXPECT_EQ(current_text(), "");
}

TEST_F(MemoryTest, YankThatRunsOutOfMemoryKeepsWhatItInsertedUndoable) {
    set_current_text("<>");
    place_dot(1, 1);
    ASSERT_EQ(insert_chars(20, '-'), TRUE);  // room to spare: "ab" needs no allocation
    kill_next();
    for (char c : std::string("ab\rcd")) ASSERT_EQ(kill_insert(false, c), TRUE);
    discard_undo(cur_buffer());
    memory_fail_next(-1);
    type_keys("^Y");  // the line break needs a new line
    memory_fail_next(0);
    EXPECT_EQ(message_line(), "%Out of memory");
    EXPECT_EQ(current_text(), "<" + std::string(20, '-') + "ab>\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "<" + std::string(20, '-') + ">\n");
    // With memory back, the same kill goes in whole: the failed yank and its undo have not used it
    // up.
    type_keys("^Y");
    EXPECT_EQ(current_text(), "<" + std::string(20, '-') + "ab\ncd>\n");
}

// A command whose standard containers run out of memory fails with the message; the
// editor goes on and the buffer, its undo history and the kill ring are as they were.
TEST_F(MemoryTest, CommandThatThrowsEndsAloneWithTheMessage) {
    set_current_text("");
    for (int i = 0; i < 5000; ++i) {
        record_undo(UNDO_CMND, 0, nullptr);
        ASSERT_EQ(insert_chars(1, 'a'), TRUE);
    }
    Buffer* b = cur_buffer();
    {
        NewLimit limit(64 * 1024);  // the listing of 10,000 records needs more
        type_keys("^XU");
    }
    EXPECT_EQ(message_line(), "%Out of memory");
    EXPECT_EQ(cur_buffer(), b);
    EXPECT_EQ(cur_window()->buffer, b);
    // The flag must be back to false although an exception cut the command short; the two undos
    // typed next depend on it.
    EXPECT_FALSE(text_state.undo_suspended);
    // Types b after the 5000 letters, takes it back, then takes back one a, which leaves 4999. The
    // history from before the failed command is thus still usable.
    type_keys("b ^_ ^_");
    EXPECT_EQ(current_text(), std::string(4999, 'a') + "\n");
    type_keys("^XU");
    EXPECT_NE(screen_row(0).find("Line/Pos"), std::string::npos) << screen_row(0);
}

// Undo history is on the heap: when the line range has no room left, giving it up
// would free nothing lines can use, so the line fails at once and the history stays.
TEST_F(MemoryTest, FullLineRangeFailsAtOnceAndKeepsTheHistory) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    Buffer* b = buffer_with_records("history", 20);
    int records = b->undo_count;
    line_pool_limit_room(0);
    Line* line = line_alloc(40);
    line_pool_limit_room(SIZE_MAX);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(message_state.lastmesg, "%Out of memory");
    EXPECT_EQ(b->undo_count, records);
    EXPECT_EQ(cmd_undo(TRUE, 20), TRUE);
    EXPECT_EQ(current_text(), "");
}

// Shed from the old end, the history stays whole: it is shed again, grows again and
// is undone.
TEST_F(MemoryTest, HistoryShedToTheEndGrowsAndShedsAgain) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    Buffer* b = buffer_with_records("history", 3);
    int records = b->undo_count;
    memory_fail_next(records);
    void* block = memory_alloc(16);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    EXPECT_EQ(b->undo_count, 0);
    EXPECT_EQ(b->undo_list, nullptr);
    for (char c : std::string("xyz")) {
        record_undo(UNDO_CMND, 0, nullptr);
        ASSERT_EQ(insert_chars(1, c), TRUE);
    }
    records = b->undo_count;
    memory_fail_next(2);  // the oldest boundary and the "x"
    block = memory_alloc(16);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    EXPECT_EQ(b->undo_count, records - 2);
    type_keys("^U 5 ^_");
    EXPECT_EQ(current_text(), "abcx\n");
}

// With no older record left, what could be redone is given up, all of it at once.
TEST_F(MemoryTest, RedoIsGivenUpWhenNoRecordIsLeft) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    Buffer* b = buffer_with_records("history", 3);
    type_keys("^U 5 ^_");
    ASSERT_EQ(current_text(), "");
    ASSERT_EQ(b->undo_count, 1);  // the boundary written before the next key
    ASSERT_GT(b->redo_count, 2);
    memory_fail_next(2);
    void* block = memory_alloc(16);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    EXPECT_EQ(b->undo_count, 0);
    EXPECT_EQ(b->redo_count, 0);
    type_keys("M-^_");
    EXPECT_EQ(current_text(), "");
}

}  // namespace
