// The line pool: blocks never overlap whatever the mix of sizes, freed blocks are
// reused, and exhaustion behaves as for memory_alloc (undo history first, then a
// clean failure) even when a freed block is at hand.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/line_internal.h"
#include "text/line_pool.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

class LinePoolTest : public EditorFixture {
protected:
    void TearDown() override { memory_fail_next(0); }
};

// Fills a line with a pattern of its own, so any overlap with another shows.
void stamp(Line* line, int seed) {
    line->used = line->capacity();
    for (int32_t i = 0; i < line->used; ++i) line->text()[i] = static_cast<char>(seed * 31 + i);
}
bool stamped(const Line* line, int seed) {
    for (int32_t i = 0; i < line->used; ++i)
        if (line->text()[i] != static_cast<char>(seed * 31 + i)) return false;
    return true;
}

TEST_F(LinePoolTest, MixedSizesAcrossThePoolLimitKeepTheirText) {
    std::mt19937 random(7);
    const int32_t largest = static_cast<int32_t>(LINE_POOL_MAX_BYTES) + 200;  // some beyond
    std::vector<Line*> lines;
    std::vector<int> seeds;
    for (int step = 0; step < 20000; ++step) {
        if (!lines.empty() && random() % 3 == 0) {
            size_t k = random() % lines.size();
            ASSERT_TRUE(stamped(lines[k], seeds[k])) << "step " << step;
            line_release(lines[k]);
            lines[k] = lines.back();
            seeds[k] = seeds.back();
            lines.pop_back();
            seeds.pop_back();
            continue;
        }
        Line* line = line_alloc_capacity(static_cast<int32_t>(random() % largest));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % alignof(Line), 0u);
        stamp(line, step);
        lines.push_back(line);
        seeds.push_back(step);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_TRUE(stamped(lines[k], seeds[k]));
        line_release(lines[k]);
    }
}

TEST_F(LinePoolTest, LinesAcrossManyChunksKeepTheirText) {
    // Chunks after the first are filled in ahead, in one call each.
    std::vector<Line*> lines;
    for (int i = 0; i < 300000; ++i) {
        Line* line = line_alloc_capacity(40 + i % 50);
        ASSERT_NE(line, nullptr) << i;
        stamp(line, i);
        lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(stamped(lines[i], static_cast<int>(i))) << i;
        line_release(lines[i]);
    }
    // The test hook still limits what is handed out.
    line_pool_limit_room(0);
    EXPECT_EQ(line_alloc_capacity(static_cast<int32_t>(LINE_POOL_MAX_BYTES) * 3), nullptr);
    line_pool_limit_room(SIZE_MAX);
}

TEST_F(LinePoolTest, ReleasedBlockServesTheNextLineOfItsClass) {
    Line* first = line_alloc(59);
    line_release(first);
    Line* again = line_alloc(60);  // the same 4-byte class
    EXPECT_EQ(again, first);
    line_release(again);
}

TEST_F(LinePoolTest, InjectedFailureWinsOverAFreedBlock) {
    Buffer* b = find_buffer("history", true, 0);
    switch_to_buffer(b);  // made current: its history may be given up
    for (Buffer* other = text_state.buffer_list; other; other = other->next) discard_undo(other);
    set_current_text("");
    for (int i = 0; i < 3; ++i) {
        record_undo(UNDO_CMND, 0, nullptr);
        EXPECT_EQ(insert_chars(1, 'a'), TRUE);
    }
    int records = b->undo_count;
    ASSERT_GT(records, 0);
    line_release(line_alloc(40));  // a block of the class is free

    memory_fail_next(1);  // the first attempt fails: one record goes, the retry succeeds
    Line* line = line_alloc(40);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(b->undo_count, records - 1);
    line_release(line);

    memory_fail_next(-1);  // every attempt fails: all history goes, then a clean failure
    EXPECT_EQ(line_alloc(40), nullptr);
    EXPECT_EQ(b->undo_count, 0);
    EXPECT_EQ(message_state.lastmesg, "%Out of memory");
    memory_fail_next(0);
}

}  // namespace
