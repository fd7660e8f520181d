// Buffers: the sorted list, switching, deleting, the commands and the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/core/bindings.h"
#include "commands/core/buffer_commands.h"
#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "ground/keys.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "support/editor_fixture.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// Exercises buffers by direct calls such as kill_buffer and switch_to_buffer, by key sequences
// through type_keys, and through the text that make_buffer_list writes into "[Buffers]". Results
// are read back by names(), which keeps the linked order, and by listing_line(), which cuts one
// row out of the listing and so needs make_buffer_list to have run first. Where a direct call
// leads to a question, the test puts the answer in memory_terminal.script and sets script_pos back
// to 0 before the call. Some tests set flags, counts or stamps by hand to reach a state without
// the commands that lead there.
class BufferTest : public EditorFixture {
protected:
    std::vector<std::string> names() {
        std::vector<std::string> n;
        for (Buffer* b = text_state.buffer_list; b; b = b->next) n.push_back(b->name);
        return n;
    }
    // The listing line of a buffer in "[Buffers]" (the name starts at column 25).
    std::string listing_line(const std::string& name) {
        Buffer* list = find_buffer("[Buffers]", false, 0);
        std::string text = buffer_text(list);
        size_t at = text.find(" " + name + " ");
        // The space before a name in column 25 is at index 24 of its row, so an earlier match in
        // the text cannot be a name. An empty result means "not listed", which the tests compare
        // with "".
        if (at == std::string::npos || at < 24) return {};
        size_t start = text.rfind('\n', at);
        // On the first row there is no newline to the left, so the row starts at 0; otherwise it
        // starts just after the newline.
        start = start == std::string::npos ? 0 : start + 1;
        return text.substr(start, text.find('\n', at) - start);
    }
};

TEST_F(BufferTest, ListIsSortedAtInsertionAndRenamingDoesNotMove) {
    find_buffer("b", true, 0);
    find_buffer("a", true, 0);
    find_buffer("c", true, 0);
    std::vector<std::string> n = names();
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end())) << testing::PrintToString(n);
    switch_to_buffer(find_buffer("a", false, 0));
    type_keys("M-^N\n\"z\"\nRET");
    EXPECT_EQ(cur_buffer()->name, "z");
    std::vector<std::string> after = names();
    auto pos = std::find(after.begin(), after.end(), "z");
    ASSERT_NE(pos, after.end());
    // The buffer renamed from "a" to "z" still stands right before "b", although sorting would now
    // put it after "c".
    EXPECT_EQ(*(pos + 1), "b");
}

TEST_F(BufferTest, RenameToATakenNameAsksAgain) {
    find_buffer("taken", true, 0);
    // The first answer is refused because another buffer has that name, so the second goes to the
    // repeated question.
    type_keys("M-^N\n\"taken\"\nRET\n\"free\"\nRET");
    EXPECT_EQ(cur_buffer()->name, "free");
    EXPECT_NE(find_buffer("taken", false, 0), nullptr);
}

TEST_F(BufferTest, NextBufferWithOnlyInvisibleOthersFails) {
    // Hides every other buffer by hand, which leaves the command nowhere to go until "seen" is
    // created.
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (b != cur_buffer()) b->flags |= BF_INVISIBLE;
    EXPECT_EQ(cmd_next_buffer(FALSE, 1), FALSE);
    find_buffer("seen", true, 0);
    EXPECT_EQ(cmd_next_buffer(FALSE, 1), TRUE);
    EXPECT_EQ(cur_buffer()->name, "seen");
    // The buffer left a moment ago is still visible, so this failure comes from the argument 0 and
    // not from a lack of targets.
    EXPECT_EQ(cmd_next_buffer(TRUE, 0), FALSE);
}

TEST_F(BufferTest, SelectWithArgumentMakesBufferInvisible) {
    type_keys("^U\n^XB\n\"secret\"\nRET");
    ASSERT_EQ(cur_buffer()->name, "secret");
    EXPECT_TRUE(cur_buffer()->flags & BF_INVISIBLE);
    // With false the listing leaves invisible buffers out; with true, below, it includes them.
    ASSERT_EQ(make_buffer_list(false), TRUE);
    EXPECT_EQ(listing_line("secret"), "");
    ASSERT_EQ(make_buffer_list(true), TRUE);
    EXPECT_NE(listing_line("secret"), "");
}

TEST_F(BufferTest, DeletingADisplayedOrExecutingBufferIsRefused) {
    Buffer* shown = cur_buffer();
    EXPECT_EQ(kill_buffer(shown), FALSE);
    EXPECT_EQ(message_line(), "Buffer is being displayed");
    Buffer* busy = find_buffer("busy", true, 0);
    // A nonzero count marks the buffer as executing. It has to go back to 0 before the last kill,
    // which would otherwise be refused again.
    busy->exec_count = 1;
    EXPECT_EQ(kill_buffer(busy), FALSE);
    EXPECT_EQ(message_line(), "%Can not kill an executing buffer");
    busy->exec_count = 0;
    EXPECT_EQ(append_line(busy, "text"), TRUE);
    EXPECT_EQ(kill_buffer(busy), TRUE);
    EXPECT_EQ(find_buffer("busy", false, 0), nullptr);
}

TEST_F(BufferTest, DeletingAChangedBufferAsksBeforeDroppingAnything) {
    Buffer* b = find_buffer("proc", true, 0);
    EXPECT_EQ(append_line(b, "keep"), TRUE);
    b->flags |= BF_CHANGED;
    b->param_count = 1;
    b->params = {"%who"};
    record_undo_char(UNDO_CPOS, 0, 0);  // a record of the current buffer, moved over
    // The head, the oldest record and the count describe one list, so all three are swapped
    // together; moving only some would leave both buffers with a broken history.
    std::swap(b->undo_list, cur_buffer()->undo_list);
    std::swap(b->undo_oldest, cur_buffer()->undo_oldest);
    std::swap(b->undo_count, cur_buffer()->undo_count);
    ASSERT_EQ(add_binding(parse_key_name("M-^A"), BIND_PROCEDURE, nullptr, b), TRUE);
    memory_terminal.script = "n";
    memory_terminal.script_pos = 0;
    // A refusal must come before anything is released. The checks below look at each thing a kill
    // would drop: the list entry, text, changed flag, parameters, undo records and key binding.
    EXPECT_EQ(kill_buffer(b), FALSE);
    EXPECT_EQ(find_buffer("proc", false, 0), b);
    EXPECT_EQ(buffer_text(b), "keep\n");
    EXPECT_TRUE(b->flags & BF_CHANGED);
    EXPECT_EQ(b->params.size(), 1u);
    EXPECT_NE(b->undo_list, nullptr);
    KeyBinding* bound = find_binding(parse_key_name("M-^A"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->procedure, b);
    memory_terminal.script = "y";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(kill_buffer(b), TRUE);
    EXPECT_EQ(find_buffer("proc", false, 0), nullptr);
    // The binding held a pointer to the buffer, so it has to go with it or the key would lead to
    // freed memory.
    EXPECT_EQ(find_binding(parse_key_name("M-^A")), nullptr);
}

TEST_F(BufferTest, DeletingAProcedureBufferClearsTheHooksThatNameIt) {
    // Pointers to members let one loop put all seven hooks through the same steps.
    KeyBinding HookState::*const hooks[] = {&HookState::cmdhook,  &HookState::wraphook,
                                             &HookState::readhook, &HookState::writehook,
                                             &HookState::bufhook,  &HookState::exbhook,
                                             &HookState::exithook};
    for (KeyBinding HookState::*hook : hooks) {
        // "[doomed]" is created anew in each round because the previous round killed it, while
        // "[kept]" is simply found again.
        Buffer* proc = find_buffer("[doomed]", true, BF_INVISIBLE);
        Buffer* kept = find_buffer("[kept]", true, BF_INVISIBLE);
        hook_state.*hook = KeyBinding{0, BIND_PROCEDURE, nullptr, proc};
        // The control hook must not be the one under test, so exithook takes that part when
        // cmdhook is tested and cmdhook does otherwise.
        KeyBinding& other = hook == &HookState::cmdhook ? hook_state.exithook : hook_state.cmdhook;
        other = KeyBinding{0, BIND_PROCEDURE, nullptr, kept};
        ASSERT_EQ(kill_buffer(proc), TRUE);
        EXPECT_EQ((hook_state.*hook).kind, BIND_NONE);
        EXPECT_EQ((hook_state.*hook).procedure, nullptr);
        EXPECT_EQ(run_hook(hook_state.*hook), TRUE);  // runs nothing, reads no freed buffer
        EXPECT_EQ(other.procedure, kept);  // a hook naming another buffer stays
        other = KeyBinding{};
    }
}

TEST_F(BufferTest, ClearingAChangedBufferAsks) {
    Buffer* b = find_buffer("work", true, 0);
    EXPECT_EQ(append_line(b, "keep"), TRUE);
    b->flags |= BF_CHANGED;
    memory_terminal.script = "n";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(clear_buffer(b), FALSE);
    EXPECT_EQ(buffer_text(b), "keep\n");
    memory_terminal.script = "y";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(clear_buffer(b), TRUE);
    EXPECT_EQ(buffer_text(b), "");
    EXPECT_FALSE(b->flags & BF_CHANGED);
}

TEST_F(BufferTest, SwitchingSavesPositionOnlyFromTheLastWindow) {
    set_current_text("one\ntwo\nthree");
    Buffer* text = cur_buffer();
    Window* other = split_for_second_window();
    ASSERT_NE(other, nullptr);
    Buffer* elsewhere = find_buffer("elsewhere", true, 0);
    Line* saved_before = text->dot_line;
    // Moves the dot after the saved line was noted, so the switch has a new position that it must
    // not store while the second window still shows the buffer.
    place_dot(2, 1);
    ASSERT_EQ(switch_to_buffer(elsewhere), TRUE);
    EXPECT_EQ(text->view_count, 1);
    EXPECT_EQ(text->dot_line, saved_before);
    select_window(other);
    // Three steps from the header reach "three", the last line, which the checks below name as
    // header_line->prev. Offset 4 lies inside its five characters.
    other->dot_line = text->header_line->next->next->next;
    other->dot_offset = 4;
    other->mark_line[7] = text->header_line->next;
    other->mark_offset[7] = 2;
    other->first_column = 9;
    ASSERT_EQ(switch_to_buffer(elsewhere), TRUE);
    EXPECT_EQ(text->view_count, 0);
    EXPECT_EQ(text->dot_line, text->header_line->prev);
    EXPECT_EQ(text->dot_offset, 4);
    EXPECT_EQ(text->mark_line[7], text->header_line->next);
    EXPECT_EQ(text->first_column, 9);
    ASSERT_EQ(switch_to_buffer(text), TRUE);  // the saved position comes back
    EXPECT_EQ(cur_window()->dot_line, text->header_line->prev);
    EXPECT_EQ(cur_window()->dot_offset, 4);
    EXPECT_EQ(cur_window()->first_column, 9);
    // Both windows showed this buffer for a moment; the second has gone back to the text, so one
    // view is left.
    EXPECT_EQ(elsewhere->view_count, 1);
}

TEST_F(BufferTest, SwitchCopiesPositionOfAnotherWindowOnTheBuffer) {
    set_current_text("one\ntwo");
    Buffer* text = cur_buffer();
    Window* first = cur_window();
    place_dot(2, 2);
    Window* other = split_for_second_window();
    select_window(other);
    ASSERT_EQ(switch_to_buffer(find_buffer("x", true, 0)), TRUE);
    ASSERT_EQ(switch_to_buffer(text), TRUE);
    EXPECT_EQ(cur_window()->dot_line, first->dot_line);
    EXPECT_EQ(cur_window()->dot_offset, 2);
    EXPECT_EQ(text->view_count, 2);
}

TEST_F(BufferTest, LastUsedFollowsSwitches) {
    Buffer* a = find_buffer("lru-a", true, 0);
    Buffer* b = find_buffer("lru-b", true, 0);
    switch_to_buffer(a);
    switch_to_buffer(b);
    EXPECT_GT(b->last_used, a->last_used);
    for (Buffer* x = text_state.buffer_list; x; x = x->next)
        if (x != a) x->last_used = x == b ? a->last_used + 1 : 0;
    EXPECT_EQ(least_recently_used_buffer(), a);
}

TEST_F(BufferTest, ListingLayout) {
    Buffer* b = find_buffer("notes", true, 0);
    EXPECT_EQ(append_line(b, "ab"), TRUE);
    EXPECT_EQ(append_line(b, "c"), TRUE);
    b->file_name = "notes.txt";
    b->flags |= BF_CHANGED | BF_TRUNCATED;
    b->modes = MD_WRAP | MD_EXACT;
    Buffer* c = find_buffer("cold", true, 0);
    c->active = false;
    text_state.gmode = MD_CMODE;
    ASSERT_EQ(make_buffer_list(false), TRUE);
    Buffer* list = find_buffer("[Buffers]", false, 0);
    std::string text = buffer_text(list);
    // The nested searches find the third newline, so the comparison covers the two heading lines
    // and the global modes row.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
              "ACTN   Modes        Size Buffer          File\n"
              "---- ----------- ------- --------------- ----\n"
              "     .C.........         Global Modes\n");
    // The size is 5: "ab" and "c" are three characters, plus a newline for each line.
    EXPECT_EQ(listing_line("notes"), "@*#  W..E.......       5 notes           notes.txt");
    // An inactive buffer has a blank where "@" would stand. The row keeps a space after the name
    // even without a file, and listing_line relies on it.
    EXPECT_EQ(listing_line("cold"), "     ...........       0 cold ");
}

TEST_F(BufferTest, ListingWidensFieldsTooWideForTheirColumns) {
    Buffer* b = find_buffer("big", true, 0);
    b->last_used = 1234567;
    b->undo_count = 123456789;
    std::string long_line(12345677, 'x');
    EXPECT_EQ(append_line(b, long_line), TRUE);  // size 12345678: eight digits
    b->file_name = "a-file-name-long-enough-to-pass-column-fifty.txt";
    display_state.dispundo = true;
    ASSERT_EQ(make_buffer_list(true), TRUE);
    // The eighth digit moves the name from column 25 to 26, and its padding shrinks by one, so the
    // file name still starts at column 41. The long file name then pushes the last two fields
    // right, with a single space before each.
    EXPECT_EQ(listing_line("big"), "@    ........... 12345678 big" + std::string(12, ' ') +
                                       "a-file-name-long-enough-to-pass-column-fifty.txt 1234567 123456789");
}

TEST_F(BufferTest, CommandLineFileIsListedInactiveUntilShown) {
    start({"first.txt", "later.txt"});
    Buffer* later = find_buffer("later.txt", false, 0);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later, cur_buffer());
    ASSERT_EQ(make_buffer_list(false), TRUE);
    // The first column would hold "@" for an active buffer; this one has only been named on the
    // command line.
    EXPECT_EQ(listing_line("later.txt").substr(0, 1), " ");
}

TEST_F(BufferTest, KillBufferReleasesLinesHiddenByNarrowing) {
    Buffer* b = find_buffer("narrow", true, 0);
    EXPECT_EQ(append_line(b, "visible"), TRUE);
    Line* hidden = line_alloc(6);
    // Hidden lines hang outside the circular list, and their chain ends with null instead of
    // returning to the header.
    hidden->next = nullptr;
    b->narrow_top = hidden;  // released with the buffer (ASan sees a leak otherwise)
    b->flags |= BF_NARROWED;
    ASSERT_EQ(kill_buffer(b), TRUE);
}

}  // namespace
