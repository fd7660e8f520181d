// The kill ring: chunks, consecutive kills, yank, yank-pop and cycle-ring.
#include <gtest/gtest.h>

#include <string>

#include "commands/editing_commands.h"
#include "services/core/command_core.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text_helpers.h"

namespace {

// Checks the kill ring at two levels: kill_insert, kill_clear and kill_text work on the kill
// buffer chosen by kill_index, while the commands yank it or move the index. The helper fill_kill
// sets the index before clearing and filling, so the entry filled last stays current unless a test
// sets the index again. A line break is held in a kill as "\r" and becomes a new line when yanked.
// Appending kills and yank-pop depend on the command just before, so those keys are typed in one
// sequence.
class KillRingTest : public EditorFixture {};

void fill_kill(int index, std::string_view text) {
    text_state.kill_ring.kill_index = index;
    kill_clear();
    for (char c : text) EXPECT_EQ(kill_insert(false, c), TRUE);
}

TEST_F(KillRingTest, FrontAndBackInsertionsSpanChunks) {
    kill_clear();
    std::string back(600, 'b');
    for (char c : back) ASSERT_EQ(kill_insert(false, c), TRUE);
    std::string front;
    for (int i = 0; i < 300; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ASSERT_EQ(kill_insert(true, c), TRUE);
        // Each front insertion lands before the earlier ones, so the expected text grows at its
        // beginning too.
        front.insert(front.begin(), c);
    }
    EXPECT_EQ(kill_text(), front + back);
    kill_clear();
    EXPECT_TRUE(kill_empty());
    for (int i = 0; i < 260; ++i) EXPECT_EQ(kill_insert(true, 'f'), TRUE);  // into an empty buffer first
    EXPECT_EQ(kill_insert(false, 'e'), TRUE);
    EXPECT_EQ(kill_text(), std::string(260, 'f') + "e");
}

TEST_F(KillRingTest, ConsecutiveKillsAppendAndOtherCommandsStartANewBuffer) {
    set_current_text("one\ntwo\nthree\nfour");
    type_keys("^K\n^K\n^K");  // one kill-ring entry: "one" "\r" "two"
    EXPECT_EQ(kill_text(), "one\rtwo");
    int first_index = text_state.kill_ring.kill_index;
    // Moving down breaks the run of kills, so the next kill must take another ring entry instead
    // of appending.
    type_keys("^N\n^K");
    EXPECT_NE(text_state.kill_ring.kill_index, first_index);
    EXPECT_EQ(kill_text(), "three");
    EXPECT_EQ(cmd_cycle_ring(TRUE, 1), TRUE);
    EXPECT_EQ(kill_text(), "one\rtwo");
}

TEST_F(KillRingTest, YankWithEmptyKillBufferInsertsNothing) {
    set_current_text("abc");
    kill_clear();
    // A leftover length that the empty yank has to reset to 0, so that it does not describe text
    // that was never inserted.
    text_state.kill_ring.yank_length = 7;
    core_state.this_flag = 0;
    EXPECT_EQ(cmd_yank(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_EQ(text_state.kill_ring.yank_length, 0);
    EXPECT_FALSE(core_state.this_flag & CF_YANK);
}

TEST_F(KillRingTest, UniversalArgumentYanksThreeCopies) {
    set_current_text("X");
    fill_kill(0, "ab\rc");
    type_keys("^U\n\"3\"\n^Y");
    EXPECT_EQ(current_text(), "ab\ncab\ncab\ncX\n");
    // The length is that of one copy, "ab\rc", not of the twelve characters inserted.
    EXPECT_EQ(text_state.kill_ring.yank_length, 4);
    EXPECT_EQ(cur_window()->dot_line, line_at(4));
    EXPECT_EQ(cur_window()->dot_offset, 1);
}

TEST_F(KillRingTest, YankFlagLeavesDotAtStartOfYank) {
    set_current_text("<>");
    place_dot(1, 1);
    fill_kill(0, "x\ry");
    text_state.yankflag = true;
    EXPECT_EQ(cmd_yank(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "<x\ny>\n");
    EXPECT_EQ(cur_window()->dot_line, line_at(1));
    EXPECT_EQ(cur_window()->dot_offset, 1);
}

TEST_F(KillRingTest, YankPopReplacesTheYankWithThePreviousKill) {
    set_current_text("[]");
    place_dot(1, 1);
    fill_kill(3, "older");
    fill_kill(5, "new\rtext");
    // From index 5 the pop passes the empty buffer 4 and stops at 3, putting "older" in place of
    // the two yanked lines.
    type_keys("^Y\nM-Y");
    EXPECT_EQ(current_text(), "[older]\n");
    EXPECT_EQ(text_state.kill_ring.kill_index, 3);
    set_current_text("[]");
    place_dot(1, 1);
    text_state.kill_ring.kill_index = 5;
    type_keys("^Y\nM-Y\nM-Y");  // round past the empty buffers back to index 5
    EXPECT_EQ(current_text(), "[new\ntext]\n");
}

TEST_F(KillRingTest, CycleRing) {
    KillRing& ring = text_state.kill_ring;
    ring.kill_index = 4;
    EXPECT_EQ(cmd_cycle_ring(FALSE, 1), TRUE);  // no argument: nothing
    EXPECT_EQ(ring.kill_index, 4);
    EXPECT_EQ(cmd_cycle_ring(TRUE, 3), TRUE);  // every buffer empty: back where it was
    EXPECT_EQ(ring.kill_index, 4);
    fill_kill(1, "a");
    fill_kill(9, "b");
    fill_kill(14, "c");
    ring.kill_index = 9;
    struct Step {
        int n;
        int expected;
    };
    // Filled entries are 1, 9 and 14; a positive count moves to lower indexes and wraps, a
    // negative one moves up. From 9, one step gives 1, the next wraps to 14, and two more pass 9
    // to reach 1. With three filled entries 2147483647 leaves remainder 1, so the huge counts act
    // like a single step: -1 goes from 1 to 9, and +1 back to 1.
    const Step steps[] = {{1, 1}, {1, 14}, {2, 1}, {-1, 9}, {-2, 1}, {-2147483647, 9}, {2147483647, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(cmd_cycle_ring(TRUE, s.n), TRUE);
        EXPECT_EQ(ring.kill_index, s.expected) << "n=" << s.n;
    }
}

TEST_F(KillRingTest, DeleteKillRingEmptiesEveryBuffer) {
    for (int i = 0; i < KILL_BUFFERS; ++i) fill_kill(i, "text");
    // Filling left the index on the last buffer; a different value shows that clearing keeps the
    // current index.
    text_state.kill_ring.kill_index = 6;
    EXPECT_EQ(cmd_delete_kill_ring(FALSE, 1), TRUE);
    EXPECT_EQ(text_state.kill_ring.kill_index, 6);
    for (const KillBuffer& kb : text_state.kill_ring.buffers) EXPECT_EQ(kb.head, nullptr);
    EXPECT_EQ(message_line(), "[Kill ring cleared]");
}

TEST_F(KillRingTest, InsertSpaceLeavesDotBeforeTheSpaces) {
    set_current_text("ab");
    place_dot(1, 1);
    // Typing three spaces would leave the dot at offset 4; this command keeps it at 1.
    EXPECT_EQ(cmd_insert_space(TRUE, 3), TRUE);
    EXPECT_EQ(current_text(), "a   b\n");
    EXPECT_EQ(cur_window()->dot_offset, 1);
}

}  // namespace
