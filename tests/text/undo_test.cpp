// Undo: records, merging, the command boundaries, the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/editing_commands.h"
#include "services/core/bindings.h"
#include "services/core/hooks.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// Checks undo by driving the editor and then comparing text, dot and the buffer's record list. The
// tests work in two ways: type_keys sends keys through the command loop, which writes the
// boundaries between steps itself, while tests that call primitives such as insert_chars directly
// write a UNDO_CMND record first, because undo takes back records down to the nearest boundary.
// Records hang from undo_list with the newest first. The narrowing tests relink the line chain
// themselves through narrow and widen, which must be used as a pair on the current buffer.
class UndoTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        set_current_text("");
        // Drops whatever the setup recorded, so that kinds() and the numbers in the listing count
        // from an empty list.
        discard_undo(cur_buffer());
    }
    // The newest record that is not the boundary the loop wrote before waiting.
    UndoRecord* newest_change() {
        // At most one boundary is skipped, and the result is null when the list holds nothing
        // else.
        UndoRecord* r = cur_buffer()->undo_list;
        return r && r->kind == UNDO_CMND ? r->next : r;
    }
    // The result runs from newest to oldest, so the expected vectors read backwards in time.
    std::vector<int> kinds() {
        std::vector<int> k;
        for (UndoRecord* r = cur_buffer()->undo_list; r; r = r->next) k.push_back(r->kind);
        return k;
    }
};

TEST_F(UndoTest, EachTypedCharacterIsOneStep) {
    type_keys("\"hello\"\n^_");
    EXPECT_EQ(current_text(), "hell\n");
    // One undo has already taken the "o"; these four take "l", "l", "e" and "h".
    type_keys("^_\n^_\n^_\n^_");
    // The line the first character made goes too: the buffer is empty again.
    EXPECT_EQ(current_text(), "");
    // With no line left, line_at(1) gives the header line, so that is where the dot has to rest.
    EXPECT_EQ(cur_window()->dot_line, line_at(1));
    EXPECT_EQ(cur_window()->dot_offset, 0);
}

TEST_F(UndoTest, RepeatedCharacterIsOneInsertRecord) {
    set_current_text("ab");
    // ^F puts the dot at offset 1, then ^U with 4 inserts four x between "a" and "b".
    type_keys("^F\n^U\n\"4x\"");
    EXPECT_EQ(current_text(), "axxxxb\n");
    UndoRecord* top = newest_change();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind, UNDO_INSC);
    EXPECT_EQ(top->count, 4);
    type_keys("^_");
    EXPECT_EQ(current_text(), "ab\n");
}

TEST_F(UndoTest, YankAcrossALineBreakIsOneInsertRecord) {
    set_current_text("<>");
    place_dot(1, 1);
    kill_clear();
    // In kill text the byte \r stands for a line break, so these five bytes yank as two pieces of
    // line.
    for (char c : std::string("ab\rcd")) EXPECT_EQ(kill_insert(false, c), TRUE);
    type_keys("^Y");
    EXPECT_EQ(current_text(), "<ab\ncd>\n");
    UndoRecord* top = newest_change();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind, UNDO_INSC);
    // The break counts as one character: a, b, break, c, d make 5.
    EXPECT_EQ(top->count, 5);
    type_keys("^_");
    EXPECT_EQ(current_text(), "<>\n");
}

TEST_F(UndoTest, InsertionsElsewhereInOneStepAreNotMerged) {
    set_current_text("abc\ndef");
    place_dot(2, 0);
    record_undo(UNDO_CMND, 0, nullptr);
    EXPECT_EQ(insert_chars(1, '>'), TRUE);
    place_dot(1, 0);
    EXPECT_EQ(insert_chars(1, '>'), TRUE);  // not right after the first: its own record
    EXPECT_EQ(current_text(), ">abc\n>def\n");
    // Both insertions lie above the same boundary, so the single ^_ below takes back the two of
    // them.
    EXPECT_EQ(kinds(), (std::vector<int>{UNDO_INSC, UNDO_INSC, UNDO_CMND}));
    type_keys("^_");
    EXPECT_EQ(current_text(), "abc\ndef\n");
}

TEST_F(UndoTest, WithoutCommandHookTypingIsUndoneWithThePreviousCommand) {
    // With an empty binding here no boundary is written between keys, so one ^_ removes all five
    // letters.
    hook_state.cmdhook = KeyBinding{};
    type_keys("\"hello\"\n^_");
    EXPECT_EQ(current_text(), "");
}

// Text put at the end of the buffer makes new lines; undo takes their line breaks
// away as well, whichever primitive inserted it.
TEST_F(UndoTest, InsertionAtTheEndOfTheBufferIsUndoneExactly) {
    struct Case {
        const char* name;
        int (*insert)();
        const char* after;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"typing", [] { return insert_chars(2, 'x'); }, "a\nxx\n"},
        {"line break then typing", [] { return insert_newline() == TRUE ? insert_chars(1, 'y') : FALSE; },
         "a\n\ny\n"},
        {"string", [] { return insert_string("p\rq"); }, "a\np\nq\n"},
        {"string ending in a line break", [] { return insert_string("\rp\r"); }, "a\n\np\n\n"},
        {"yank", [] {
             kill_clear();
             EXPECT_EQ(kill_insert(false, 'k'), TRUE);
             EXPECT_EQ(kill_insert(false, 0x0D), TRUE);
             EXPECT_EQ(kill_insert(false, 'l'), TRUE);
             return cmd_yank(FALSE, 1);
         }, "a\nk\nl\n"},
    };
    for (const Case& c : cases) {
        set_current_text("a");
        // Clears the history of the previous case, which would otherwise lie below this one's
        // boundary.
        discard_undo(cur_buffer());
        // The text has one line, so line_at(2) runs past it and returns the header: the insertion
        // begins where no line exists yet.
        place_dot(2, 0);  // the end of the buffer
        record_undo_char(UNDO_CMND, 0, 0);
        ASSERT_EQ(c.insert(), TRUE) << c.name;
        EXPECT_EQ(current_text(), c.after) << c.name;
        EXPECT_EQ(cmd_undo(FALSE, 1), TRUE) << c.name;
        EXPECT_EQ(current_text(), "a\n") << c.name;
        // Done again at the end of the buffer, the new line brings its own line break.
        EXPECT_EQ(cmd_redo(FALSE, 1), TRUE) << c.name;
        EXPECT_EQ(current_text(), c.after) << c.name;
        EXPECT_EQ(cmd_undo(FALSE, 1), TRUE) << c.name;
        EXPECT_EQ(current_text(), "a\n") << c.name;
    }
}

// Kills many chunks long, forward and backward, yanked back twice and undone.
TEST_F(UndoTest, LongKillsAndYanksAcrossManyLinesAreUndoneExactly) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + (i % 7 ? "" : std::string(300, 'w')) + "\n";
    set_current_text(text);
    discard_undo(cur_buffer());
    place_dot(100, 3);
    record_undo_char(UNDO_CMND, 0, 0);
    record_undo_char(UNDO_CPOS, 0, 0);  // as the killing commands note where they began
    kill_clear();
    ASSERT_EQ(delete_chars(20000, true), TRUE);
    std::string forward = kill_text();
    ASSERT_EQ(forward.size(), 20000u);
    record_undo_char(UNDO_CMND, 0, 0);
    // The argument 2 yanks the 20000 characters twice, 40000 in all.
    ASSERT_EQ(cmd_yank(TRUE, 2), TRUE);
    record_undo_char(UNDO_CMND, 0, 0);
    // Begins a new kill, so that the 15000 checked below is the backward kill alone and not joined
    // to the forward one.
    kill_next();
    // A negative count deletes backward from the dot.
    ASSERT_EQ(delete_chars(-15000, true), TRUE);
    EXPECT_EQ(kill_text().size(), 15000u);
    record_undo_char(UNDO_CMND, 0, 0);
    ASSERT_EQ(cmd_yank(FALSE, 1), TRUE);
    std::string edited = current_text();
    // The sum is -20000 + 40000 - 15000 + 15000, which leaves 20000 more than at the start.
    EXPECT_EQ(edited.size(), text.size() + 20000);
    // Four boundaries were written, one before each kill and each yank, so four steps lead back to
    // the start.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cmd_undo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), text);
    EXPECT_EQ(cur_window()->dot_line, line_at(100));
    EXPECT_EQ(cur_window()->dot_offset, 3);
}

TEST_F(UndoTest, KillOfThreeLinesIsRestoredExactly) {
    set_current_text("first line\nsecond\nthird one\nrest");
    place_dot(1, 3);
    // Three kills of whole line ends from offset 3 take "st line", "second" and "third one" with
    // their breaks, and "fir" meets "rest".
    type_keys("^U\n\"3\"\n^K");
    EXPECT_EQ(current_text(), "firrest\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "first line\nsecond\nthird one\nrest\n");
    EXPECT_EQ(cur_window()->dot_line, line_at(1));
    EXPECT_EQ(cur_window()->dot_offset, 3);
}

TEST_F(UndoTest, MovementBetweenEditsAddsOneBoundary) {
    set_current_text("abc\ndef");
    type_keys("\"x\"\n^N\n^F\n^P\n^E\n\"y\"");
    // The four motions between "x" and "y" leave one boundary, not four.
    EXPECT_EQ(kinds(), (std::vector<int>{UNDO_CMND, UNDO_INSC, UNDO_CMND, UNDO_INSC, UNDO_CMND}));
}

TEST_F(UndoTest, TogglingUndoFlagClearsAllLists) {
    type_keys("\"ab\"");
    ASSERT_GT(cur_buffer()->undo_count, 0);
    // The flag goes off before the lists are emptied, and undo must refuse while it is off. It is
    // switched on again below, or the "c" would leave no records to check.
    text_state.undoflag = false;
    discard_all_undo();
    EXPECT_EQ(cmd_undo(FALSE, 1), FALSE);
    text_state.undoflag = true;
    EXPECT_EQ(cur_buffer()->undo_list, nullptr);
    EXPECT_EQ(cur_buffer()->undo_count, 0);
    type_keys("\"c\"");
    EXPECT_EQ(kinds(), (std::vector<int>{UNDO_CMND, UNDO_INSC, UNDO_CMND}));
}

TEST_F(UndoTest, ListUndosLayout) {
    type_keys("\"ab\"\n^XU");
    Buffer* list = find_buffer("[Undos]", false, 0);
    ASSERT_NE(list, nullptr);
    // The listing was taken after the boundary of ^XU itself; the pop-up adds its
    // closing rule below.
    std::string expected =
        "           Line/Pos  REP   Type  Data\n"
        "           --------  ---   ----  ----\n"
        "      5       1/2      0   CMND  \n"
        "      4       1/1      1   INSC  b\n"
        "      3       1/1      0   CMND  \n"
        "      2       1/0      1   INSC  a\n"
        "      1       1/0      0   CMND  \n";
    // Numbers count up from the oldest record, and each position is the one before the change: "b"
    // went in at 1/1. Comparing a prefix leaves open what follows the five rows.
    EXPECT_EQ(buffer_text(list).substr(0, expected.size()), expected);
}

TEST_F(UndoTest, LongDeletedTextIsListedCut) {
    set_current_text("abcdefghijklmnopqrstuvwxyz");
    place_dot(1, 0);
    discard_undo(cur_buffer());
    EXPECT_EQ(delete_chars(26, false), TRUE);
    type_keys("^XU");
    Buffer* list = find_buffer("[Undos]", false, 0);
    // Of the 26 letters the first 19 are shown, and a plus sign marks the cut.
    EXPECT_NE(buffer_text(list).find("DSTR  \"abcdefghijklmnopqrs+\"\n"), std::string::npos)
        << buffer_text(list);
}

TEST_F(UndoTest, DeletedCarriageReturnBytesComeBackAsBytes) {
    // Here \r is an ordinary byte inside one line, unlike in kill text. Undo has to bring it back
    // as a byte and must not split the line at it.
    set_current_text(std::string("a\rb"));
    place_dot(1, 0);
    record_undo(UNDO_CMND, 0, nullptr);
    EXPECT_EQ(delete_chars(3, false), TRUE);
    EXPECT_EQ(current_text(), "\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a\rb\n");
}

TEST_F(UndoTest, JoinAndSplitAreReversed) {
    set_current_text("ab\ncd");
    place_dot(2, 0);
    type_keys("^H");
    EXPECT_EQ(current_text(), "abcd\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "ab\ncd\n");
    place_dot(1, 1);
    type_keys("^M\n^_");
    EXPECT_EQ(current_text(), "ab\ncd\n");
}

TEST_F(UndoTest, ReplacedCharacterIsRestored) {
    set_current_text("abc");
    place_dot(1, 1);
    record_undo(UNDO_CMND, 0, nullptr);
    // The record takes the old character and the dot's position, so it is written before the byte
    // is changed directly in the line.
    record_undo_char(UNDO_REPC, 1, 'b');
    cur_window()->dot_line->text()[1] = 'B';
    type_keys("^_");
    EXPECT_EQ(current_text(), "abc\n");
}

// Narrowing by hand, in the buffer's hidden-chain form: lines first..last stay visible.
void narrow(Buffer* b, int first, int last) {
    Line* header = b->header_line;
    Line* top = line_at(first);
    // Both lines are looked up before any relinking, since line_at walks the visible chain. When
    // last is the final line this is the header, and nothing is hidden below.
    Line* after = line_at(last + 1);
    if (top != header->next) {
        b->narrow_top = header->next;
        // Ends the hidden chain with null, which widen looks for. This must come before top->prev
        // is overwritten. With lines a to e and narrow(b, 2, 3), "a" is cut off here and kept in
        // narrow_top.
        top->prev->next = nullptr;
        header->next = top;
        top->prev = header;
    }
    if (after != header) {
        b->narrow_bottom = after;
        // The old last line ends the lower hidden chain, so header->prev must be read before it
        // moves to the new last visible line. In the same example "d" and "e" are hidden and "c"
        // links to the header.
        header->prev->next = nullptr;
        after->prev->next = header;
        header->prev = after->prev;
    }
    // A remembered line could now be hidden or have another number.
    b->cached_line = nullptr;
}

void widen(Buffer* b) {
    // Each hidden chain is spliced back at its own end of the visible lines and its field is
    // cleared, so a second call changes nothing in the chain.
    Line* header = b->header_line;
    if (b->narrow_top) {
        Line* last = b->narrow_top;
        while (last->next) last = last->next;
        // The first visible line is still reached through header->next here, so it is linked
        // behind the hidden chain before header->next is replaced.
        last->next = header->next;
        header->next->prev = last;
        header->next = b->narrow_top;
        b->narrow_top->prev = header;
        b->narrow_top = nullptr;
    }
    if (b->narrow_bottom) {
        Line* last = b->narrow_bottom;
        while (last->next) last = last->next;
        // Likewise header->prev is still the last visible line until the final link below.
        header->prev->next = b->narrow_bottom;
        b->narrow_bottom->prev = header->prev;
        last->next = header;
        header->prev = last;
        b->narrow_bottom = nullptr;
    }
    b->cached_line = nullptr;
}

TEST_F(UndoTest, RecordsKeepTheirLinesAcrossNarrowing) {
    set_current_text("a\nb\nc\nd\ne");
    Buffer* b = cur_buffer();
    discard_undo(b);
    record_undo(UNDO_CMND, 0, nullptr);
    place_dot(4, 0);
    EXPECT_EQ(insert_chars(1, 'X'), TRUE);
    narrow(b, 2, 3);
    EXPECT_EQ(current_text(), "b\nc\n");
    // The dot was left on "d", now hidden. It moves to a visible line before the next boundary
    // notes its position.
    place_dot(1, 0);
    record_undo(UNDO_CMND, 0, nullptr);
    place_dot(2, 1);
    EXPECT_EQ(insert_chars(1, 'Y'), TRUE);
    EXPECT_EQ(current_text(), "b\ncY\n");
    EXPECT_EQ(cmd_undo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "b\nc\n");
    // The older change is on a hidden line: refused and kept for later.
    EXPECT_EQ(cmd_undo(FALSE, 1), FALSE);
    EXPECT_EQ(current_text(), "b\nc\n");
    ASSERT_NE(b->undo_list, nullptr);
    EXPECT_EQ(b->undo_list->kind, UNDO_INSC);
    // Record lines count from the top of the whole text, hidden lines included, so this is 4
    // although two lines are visible.
    EXPECT_EQ(b->undo_list->line, 4);
    EXPECT_EQ(message_state.lastmesg, "%Undo needs the text hidden by narrowing");
    widen(b);
    EXPECT_EQ(current_text(), "a\nb\nc\nXd\ne\n");
    EXPECT_EQ(cmd_undo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "a\nb\nc\nd\ne\n");
}

// A change undone outside a narrowed region is redone only once the text is whole.
TEST_F(UndoTest, RedoOfHiddenTextWaitsForWiden) {
    set_current_text("a\nb\nc\nd\ne");
    Buffer* b = cur_buffer();
    discard_undo(b);
    record_undo(UNDO_CMND, 0, nullptr);
    place_dot(4, 0);
    EXPECT_EQ(insert_chars(1, 'X'), TRUE);
    record_undo(UNDO_CMND, 0, nullptr);
    EXPECT_EQ(cmd_undo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "a\nb\nc\nd\ne\n");
    narrow(b, 2, 3);
    // The refused redo must not use up its records, since the same call has to succeed after
    // widen.
    EXPECT_EQ(cmd_redo(FALSE, 1), FALSE);
    EXPECT_EQ(message_state.lastmesg, "%Redo needs the text hidden by narrowing");
    EXPECT_EQ(current_text(), "b\nc\n");
    widen(b);
    EXPECT_EQ(cmd_redo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "a\nb\nc\nXd\ne\n");
}

// A change no record describes (a line appended to the buffer) ends what could be
// redone, and the text as saved is no longer told by the history.
TEST_F(UndoTest, UnrecordedChangeEndsRedoAndTheSavedText) {
    set_current_text("one");
    discard_undo(cur_buffer());
    cur_buffer()->flags &= ~BF_CHANGED;  // as saved
    place_dot(1, 3);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(insert_chars(1, 'x'), TRUE);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(cmd_undo(FALSE, 1), TRUE);
    // Undoing back to the text marked as saved clears the changed flag again.
    EXPECT_FALSE(cur_buffer()->flags & BF_CHANGED);
    ASSERT_EQ(cmd_redo(FALSE, 1), TRUE);
    ASSERT_EQ(cmd_undo(FALSE, 1), TRUE);
    ASSERT_EQ(cur_buffer()->redo_count, 2);
    ASSERT_EQ(append_line(cur_buffer(), "two"), TRUE);
    cur_buffer()->flags |= BF_CHANGED;
    EXPECT_EQ(cur_buffer()->redo_count, 0);
    // With nothing left to redo the command still returns TRUE and leaves the text alone.
    EXPECT_EQ(cmd_redo(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "one\ntwo\n");
    // Back and forth over the typed "x": the text is never the saved one again.
    place_dot(1, 3);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(insert_chars(1, 'y'), TRUE);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(cmd_undo(FALSE, 1), TRUE);
    // The text equals the one before "y", but the saved state can no longer be reached through the
    // records, so the flag stays set.
    EXPECT_TRUE(cur_buffer()->flags & BF_CHANGED);
}

// Records given up under memory pressure take the way back to the saved text with
// them: undoing what is left never calls the buffer unchanged.
TEST_F(UndoTest, ShedRecordsNeverLeadToTheSavedText) {
    // No other buffer may hold records, or the failed attempts could shed those instead.
    for (Buffer* b = text_state.buffer_list; b; b = b->next) discard_undo(b);
    set_current_text("");
    discard_undo(cur_buffer());
    cur_buffer()->flags &= ~BF_CHANGED;
    for (char c : std::string("abc")) {
        record_undo(UNDO_CMND, 0, nullptr);
        ASSERT_EQ(insert_chars(1, c), TRUE);
    }
    // The list now holds seven records: four boundaries and three insertions. Each failed attempt
    // sheds one from the old end, which leaves "b" and "c" undoable.
    record_undo(UNDO_CMND, 0, nullptr);
    cur_buffer()->last_used = 1;  // the one buffer history is taken from
    memory_fail_next(2);          // the boundary and the "a" go
    void* block = memory_alloc(16);
    // Reset before the assertion, which leaves the test at once when it fails.
    memory_fail_next(0);
    ASSERT_NE(block, nullptr);
    memory_free(block);
    // Five steps are asked for and two exist; undo stops at "a", whose own record is gone.
    EXPECT_EQ(cmd_undo(TRUE, 5), TRUE);
    EXPECT_EQ(current_text(), "a\n");
    EXPECT_TRUE(cur_buffer()->flags & BF_CHANGED);
    EXPECT_EQ(cmd_redo(TRUE, 5), TRUE);
    EXPECT_EQ(current_text(), "abc\n");
    EXPECT_TRUE(cur_buffer()->flags & BF_CHANGED);
}

}  // namespace
