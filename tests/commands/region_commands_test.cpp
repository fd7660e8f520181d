/*
 * Checks the commands that work on the text between the dot and mark 0 of the current window:
 * measuring, killing, copying, changing case, indenting, and narrowing and widening the buffer. A
 * test loads text, places dot and mark by line number, runs a command by direct call or by its
 * keys, then compares text, dot, kill buffer, flags and message line. Direct calls expose the
 * status a command returns, while typed keys also exercise counts, undo steps and runs of kills.
 * Text read back from the buffer ends each line with "\n", but kill text and region values show a
 * line end as "\r".
 */
#include <string>

#include "commands/dot_helpers.h"
#include "commands/movement.h"
#include "commands/region.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/undo.h"

namespace {

using RegionCommands = EditorFixture;

// Line 0 stands for the end of the buffer (the header line).
Line* line_or_end(int line) {
    // The lines form a ring closed by the header line, whose next is the first line. As a
    // position, the header at offset 0 therefore lies just past the last line's end.
    return line == 0 ? window_state.current_window->buffer->header_line : nth_line(line);
}

void put_mark(int line, int32_t offset) {
    Window* w = window_state.current_window;
    w->mark_line[0] = line_or_end(line);
    w->mark_offset[0] = offset;
}

// Like put_mark for the dot; the cases need it where the region's end on the header line is the
// dot itself.
void put_dot_or_end(int line, int32_t offset) {
    Window* w = window_state.current_window;
    w->dot_line = line_or_end(line);
    w->dot_offset = offset;
}

// Only the difference between two readings matters: it tells how many records a command added.
int undo_records() { return text_state.current_buffer->undo_count; }

// The region must start at whichever of dot and mark comes first, and its size counts each line
// end as one character. In the last case that is "b" and its line end (2), "cd" and its line end
// (3) and "e" (1), so 6.
TEST_F(RegionCommands, RegionFromDotAndMark) {
    struct Case {
        const char* text;
        Pos dot, mark;
        Pos start;
        int64_t size;
    } cases[] = {
        {"0123456789", {1, 5}, {1, 2}, {1, 2}, 3},  // one line, mark before the dot
        {"0123456789", {1, 2}, {1, 5}, {1, 2}, 3},  // one line, mark after the dot
        {"0123456789", {1, 4}, {1, 4}, {1, 4}, 0},  // empty
        {"0123456789\nab", {1, 3}, {2, 1}, {1, 3}, 9},  // 10 - 3 + 1 + 1
        {"0123456789\nab", {2, 1}, {1, 3}, {1, 3}, 9},  // the same, mark first
        {"ab\ncd\nef", {1, 0}, {0, 0}, {1, 0}, 9},     // the whole buffer, mark at its end
        {"ab\ncd\nef", {0, 0}, {1, 0}, {1, 0}, 9},     // the whole buffer, dot at its end
        {"ab\ncd\nef", {3, 1}, {1, 1}, {1, 1}, 6},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        put_dot_or_end(c.dot.first, c.dot.second);
        put_mark(c.mark.first, c.mark.second);
        Region r;
        ASSERT_EQ(get_region(r), TRUE) << c.text;
        EXPECT_EQ(line_index_of(r.line), c.start.first) << c.text;
        EXPECT_EQ(r.offset, c.start.second) << c.text;
        EXPECT_EQ(r.size, c.size) << c.text;
        // The text collected for the region must be as long as the size claims, so a line end
        // yields exactly one character there too.
        EXPECT_EQ(region_text(r, text_state.current_buffer->header_line).size(), static_cast<size_t>(c.size));
    }
}

TEST_F(RegionCommands, NoMarkOrALostMarkIsRefused) {
    set_current_text("abc\ndef");
    Region r;
    EXPECT_EQ(get_region(r), FALSE);
    EXPECT_EQ(message_line(), "No mark set in this window");
    // This function returns text, not a status, so a missing mark shows up as the word ERROR.
    EXPECT_EQ(region_value(), "ERROR");
    EXPECT_EQ(cmd_kill_region(FALSE, 1), FALSE);
    EXPECT_EQ(cmd_indent_region(FALSE, 1), FALSE);
    EXPECT_EQ(current_text(), "abc\ndef\n");
    // The refusal has to come before the buffer is flagged as changed.
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
    // A mark on a line of no buffer is found in neither direction.
    Line* stray = line_alloc(3);
    window_state.current_window->mark_line[0] = stray;
    EXPECT_EQ(get_region(r), FALSE);
    EXPECT_EQ(message_line(), "Bug: lost mark");
    // Cleared before the line is released; otherwise the window would keep a pointer to freed
    // memory.
    window_state.current_window->mark_line[0] = nullptr;
    line_release(stray);
}

TEST_F(RegionCommands, RegionValueIsCutAndShowsLineBreaks) {
    set_current_text("ab\ncd");
    put_mark(0, 0);
    // The dot is at the start after loading, so the region is the whole buffer, the last line end
    // included.
    EXPECT_EQ(region_value(), "ab\rcd\r");
    set_current_text(std::string(200, 'x'));
    put_dot(1, 0);
    put_mark(1, 200);
    // Of the 200 characters in the region only the first 127 are returned.
    EXPECT_EQ(region_value(), std::string(127, 'x'));
}

TEST_F(RegionCommands, KillRegion) {
    struct Case {
        const char* text;
        Pos dot, mark;
        const char* left;
        const char* killed;
    } cases[] = {
        {"one two three", {1, 4}, {1, 8}, "one three\n", "two "},        // mark after the dot
        {"one two three", {1, 8}, {1, 4}, "one three\n", "two "},        // mark before it
        {"abc\ndef\nghi", {1, 1}, {3, 2}, "ai\n", "bc\rdef\rgh"},       // across lines
        {"abc\ndef", {1, 0}, {0, 0}, "", "abc\rdef\r"},                  // the whole buffer
        {"abc", {1, 1}, {1, 1}, "abc\n", ""},                            // empty
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        put_dot_or_end(c.dot.first, c.dot.second);
        put_mark(c.mark.first, c.mark.second);
        type_keys("^W");
        EXPECT_EQ(current_text(), c.left) << c.text;
        // For the empty region this expects "", although the case before left "abc\rdef\r": even
        // an empty kill starts a new kill buffer.
        EXPECT_EQ(kill_text(), c.killed) << c.text;
        type_keys("^_");  // one undo step restores it, the dot where the kill began
        EXPECT_EQ(current_text(), std::string(c.text) + "\n") << c.text;
    }
}

TEST_F(RegionCommands, ConsecutiveKillsShareAKillBuffer) {
    set_current_text("aaa bbb ccc");
    // The mark is set at column 0 and four steps forward reach column 4, so ^W takes "aaa " and ^K
    // adds "bbb ccc" behind it.
    type_keys("M-. ^F ^F ^F ^F ^W ^K");  // a kill right after kill-region appends
    EXPECT_EQ(kill_text(), "aaa bbb ccc");
    set_current_text("aaa bbb ccc");
    // After the first ^W dot and mark are both at column 0 of "bbb ccc". ^F moves the dot to
    // column 1, ^X^X swaps the two, and the second ^W takes just "b".
    type_keys("M-. ^F ^F ^F ^F ^W ^F ^X^X ^W");  // after a motion: a new kill buffer
    EXPECT_EQ(kill_text(), "b");
    EXPECT_EQ(current_text(), "bb ccc\n");
}

TEST_F(RegionCommands, CopyRegionChangesNothing) {
    set_current_text("abc\ndef");
    put_dot(1, 1);
    put_mark(2, 2);
    type_keys("M-W");
    EXPECT_EQ(message_line(), "[region copied]");
    EXPECT_EQ(kill_text(), "bc\rde");
    EXPECT_EQ(current_text(), "abc\ndef\n");
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
    EXPECT_EQ(dot(), Pos(1, 1));
    type_keys("^E ^Y");
    EXPECT_EQ(current_text(), "abcbc\nde\ndef\n");
}

TEST_F(RegionCommands, CaseRegion) {
    set_current_text("abc 123");
    put_dot(1, 7);
    put_mark(1, 0);
    int before = undo_records();
    EXPECT_EQ(cmd_case_region_upper(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "ABC 123\n");
    // Only a, b and c change, one record each. The blank and the digits have no upper case and add
    // nothing.
    EXPECT_EQ(undo_records() - before, 3);
    // Looks at the records from the head of the list up to a command boundary or the end of the
    // list; each must be a replaced character.
    for (const UndoRecord* r = text_state.current_buffer->undo_list; r && r->kind != UNDO_CMND; r = r->next)
        EXPECT_EQ(r->kind, UNDO_REPC);
    EXPECT_EQ(dot(), Pos(1, 7));

    set_current_text("Hello World\nSECOND line\nTail");
    put_dot(1, 6);
    put_mark(3, 2);
    // The region runs from "World" to "Ta", so "Hello " and "il" must keep their case. Dot and
    // mark stay put, which lets ^X^U below work on the same region.
    type_keys("^X^L");
    EXPECT_EQ(current_text(), "Hello world\nsecond line\ntail\n");
    EXPECT_EQ(dot(), Pos(1, 6));
    type_keys("^X^U");
    EXPECT_EQ(current_text(), "Hello WORLD\nSECOND LINE\nTAil\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "Hello world\nsecond line\ntail\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "Hello World\nSECOND line\nTail\n");
}

TEST_F(RegionCommands, CaseRegionWithNothingToChangeLeavesTheBufferUnchanged) {
    set_current_text("abc 123");
    put_mark(1, 7);
    EXPECT_EQ(cmd_case_region_lower(FALSE, 1), TRUE);
    // The command succeeds, but the flag may be set only when a character really differs.
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
}

TEST_F(RegionCommands, IndentAndUndent) {
    set_current_text("a\n#define X\nb\nc");
    text_state.current_buffer->modes |= MD_CMODE;
    put_dot(1, 0);
    put_mark(3, 1);  // touches lines 1 to 3
    type_keys("M-)");
    EXPECT_EQ(current_text(), "\ta\n#define X\n\tb\nc\n");  // "#" lines stay in C mode
    // The dot ends at the start of the line below the last one touched, so dot and mark are placed
    // again before each further command.
    EXPECT_EQ(dot(), Pos(4, 0));
    put_dot(1, 0);
    put_mark(3, 1);
    type_keys("^U 2 M-)");
    // The count is the number of tabs added per line: one was there, two more make three.
    EXPECT_EQ(current_text(), "\t\t\ta\n#define X\n\t\t\tb\nc\n");
    put_dot(1, 0);
    put_mark(3, 1);
    type_keys("M-(");
    EXPECT_EQ(current_text(), "\t\ta\n#define X\n\t\tb\nc\n");
    put_dot(1, 0);
    put_mark(3, 1);
    type_keys("^U 5 M-(");  // no more tabs than the lines have
    EXPECT_EQ(current_text(), "a\n#define X\nb\nc\n");
    // Four commands changed the text (one tab in, two in, one out, two out), so four undos lead
    // back to the loaded text.
    for (int i = 0; i < 4; ++i) type_keys("^_");  // one step per command
    EXPECT_EQ(current_text(), "a\n#define X\nb\nc\n");
    // Nothing is left to undo now, and a further undo must leave the text alone.
    type_keys("^_");
    EXPECT_EQ(current_text(), "a\n#define X\nb\nc\n");
}

TEST_F(RegionCommands, IndentUndoIsOneStep) {
    set_current_text("a\nb\nc");
    put_mark(0, 0);
    type_keys("M-)");
    EXPECT_EQ(current_text(), "\ta\n\tb\n\tc\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a\nb\nc\n");
    put_dot(1, 0);
    put_mark(0, 0);
    type_keys("M-)");
    put_dot(1, 0);
    type_keys("M-(");
    EXPECT_EQ(current_text(), "a\nb\nc\n");
    // Takes back only the undent, so the tabs from the indent before it return.
    type_keys("^_");
    EXPECT_EQ(current_text(), "\ta\n\tb\n\tc\n");
}

TEST_F(RegionCommands, IndentOutsideCModeAndCounts) {
    set_current_text("#x\ny");
    put_mark(2, 0);  // ends at the start of line 2: only line 1
    EXPECT_EQ(cmd_indent_region(FALSE, 1), TRUE);
    // Without C mode a "#" line is indented like any other.
    EXPECT_EQ(current_text(), "\t#x\ny\n");
    put_dot(1, 0);
    put_mark(1, 0);  // empty at a line start: no line
    EXPECT_EQ(cmd_indent_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "\t#x\ny\n");
    put_mark(2, 1);
    // A negative count is refused, while 0 below is accepted and changes nothing.
    EXPECT_EQ(cmd_indent_region(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_undent_region(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_indent_region(TRUE, 0), TRUE);
    EXPECT_EQ(current_text(), "\t#x\ny\n");
}

TEST_F(RegionCommands, ViewModeRefusesEveryChangingRegionCommand) {
    const CommandFunction refused[] = {cmd_kill_region, cmd_case_region_lower, cmd_case_region_upper,
                                       cmd_indent_region, cmd_undent_region};
    for (CommandFunction command : refused) {
        // Tabs, a capital and small letters give every command in the list something to change, so
        // unchanged text proves the refusal.
        set_current_text("\tAbc\n\tdef");
        text_state.current_buffer->modes |= MD_VIEW;
        put_mark(0, 0);
        EXPECT_EQ(command(FALSE, 1), FALSE);
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
        EXPECT_EQ(current_text(), "\tAbc\n\tdef\n");
        EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
    }
    // Copying and narrowing change no text.
    EXPECT_EQ(cmd_copy_region(FALSE, 1), TRUE);
    // The buffer of the last round is still loaded, in view mode, with the mark at its end.
    EXPECT_EQ(kill_text(), "\tAbc\r\tdef\r");
    put_dot(2, 0);
    put_mark(1, 0);
    EXPECT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "\tAbc\n");
    EXPECT_EQ(cmd_widen_from_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "\tAbc\n\tdef\n");
}

// Text of lines "l1" to "l9", and what a narrowed buffer shows.
constexpr const char* nine = "l1 one\nl2 two\nl3 three\nl4 four\nl5 five\nl6 six\nl7 seven\nl8 eight\nl9 nine";

TEST_F(RegionCommands, NarrowKeepsTheWholeLinesOfTheRegion) {
    struct Case {
        Pos dot, mark;
        const char* kept;
    } cases[] = {
        {{3, 2}, {7, 3}, "l3 three\nl4 four\nl5 five\nl6 six\n"},  // middle to middle
        {{7, 3}, {3, 2}, "l3 three\nl4 four\nl5 five\nl6 six\n"},  // mark first
        {{3, 0}, {7, 0}, "l3 three\nl4 four\nl5 five\nl6 six\n"},  // ends at a line start
        {{1, 0}, {0, 0}, nine},                                   // the whole buffer
        {{8, 1}, {0, 0}, "l8 eight\nl9 nine\n"},                  // to the end
    };
    for (const Case& c : cases) {
        set_current_text(nine);
        put_dot_or_end(c.dot.first, c.dot.second);
        put_mark(c.mark.first, c.mark.second);
        ASSERT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
        EXPECT_EQ(message_line(), "[Buffer is narrowed]");
        std::string want = c.kept;
        // The constant for the whole buffer has no final line end, but the text read back does.
        if (want.back() != '\n') want += '\n';
        EXPECT_EQ(current_text(), want);
        const Window* w = window_state.current_window;
        Line* first = w->buffer->header_line->next;
        EXPECT_EQ(w->top_line, first);
        EXPECT_EQ(dot(), Pos(1, 0));
        // All marks move to the first kept line, also those never set, so none can refer to a line
        // outside the narrowed text.
        for (int i = 0; i < NUM_MARKS; ++i) {
            EXPECT_EQ(w->mark_line[i], first) << i;
            EXPECT_EQ(w->mark_offset[i], 0) << i;
        }
        EXPECT_TRUE(w->buffer->flags & BF_NARROWED);
        // Narrowing hides lines without editing them, so the buffer must not count as changed.
        EXPECT_FALSE(w->buffer->flags & BF_CHANGED);
        ASSERT_EQ(cmd_widen_from_region(FALSE, 1), TRUE);
        EXPECT_EQ(message_line(), "[Buffer is widened]");
        EXPECT_EQ(current_text(), std::string(nine) + "\n");
        EXPECT_FALSE(w->buffer->flags & BF_NARROWED);
        EXPECT_EQ(line_number(w->buffer, w->buffer->header_line), 10);
    }
}

TEST_F(RegionCommands, NarrowRefusals) {
    set_current_text(nine);
    EXPECT_EQ(cmd_widen_from_region(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "%This buffer is not narrowed");
    EXPECT_EQ(cmd_narrow_to_region(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "No mark set in this window");
    // In each pair both ends lie on one line. "l3 three" has 8 characters, so even (3, 8) stops
    // short of the line end and no full line is covered.
    const std::pair<Pos, Pos> short_regions[] = {
        {{3, 2}, {3, 6}},  // inside one line
        {{3, 0}, {3, 8}},  // the whole text of a line without its line end
        {{4, 2}, {4, 2}},  // empty
    };
    for (const auto& [d, m] : short_regions) {
        put_dot(d.first, d.second);
        put_mark(m.first, m.second);
        EXPECT_EQ(cmd_narrow_to_region(FALSE, 1), FALSE);
        EXPECT_EQ(message_line(), "%Must narrow at least 1 full line");
        // Even a refused narrowing moves the dot to the start of its line.
        EXPECT_EQ(dot(), Pos(d.first, 0));
        EXPECT_EQ(current_text(), std::string(nine) + "\n");
        EXPECT_FALSE(text_state.current_buffer->flags & BF_NARROWED);
    }
    put_dot(2, 0);
    put_mark(4, 0);
    ASSERT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
    // This region covers a full line of the narrowed text, so only the narrowed state can be the
    // reason for the refusal.
    put_mark(2, 0);
    EXPECT_EQ(cmd_narrow_to_region(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "%This buffer is already narrowed");
    EXPECT_EQ(current_text(), "l2 two\nl3 three\n");
}

TEST_F(RegionCommands, WideningFromTheEndGoesToTheFirstLineBelow) {
    set_current_text(nine);
    put_dot(3, 0);
    put_mark(5, 0);
    ASSERT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
    cmd_end_of_file(FALSE, 1);
    Window* w = window_state.current_window;
    // A second position at the end of the narrowed text, to show that marks on the header line are
    // moved like the dot.
    w->mark_line[2] = w->buffer->header_line;
    ASSERT_EQ(cmd_widen_from_region(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(5, 0));
    EXPECT_EQ(w->mark_line[2], nth_line(5));
}

TEST_F(RegionCommands, EditingANarrowedBufferThenWidening) {
    set_current_text(nine);
    put_dot(3, 0);
    put_mark(5, 0);
    type_keys("^X<");
    EXPECT_EQ(current_text(), "l3 three\nl4 four\n");
    // Of the two ^K, the first takes the text of "l4 four" and the second its line end.
    type_keys("^E\n\"!\"\n^N ^A ^K ^K");  // a line of the narrowed text goes
    EXPECT_EQ(current_text(), "l3 three!\n");
    type_keys("M->\n\"new\"");  // typing at the end of the narrowed text
    EXPECT_EQ(current_text(), "l3 three!\nnew\n");
    type_keys("^_ ^_ ^_");  // a typed character is a step
    EXPECT_EQ(current_text(), "l3 three!\n");
    type_keys("^_ ^_");  // the two kills, the last at the end of the narrowed text
    EXPECT_EQ(current_text(), "l3 three!\nl4 four\n");
    type_keys("^X>");
    EXPECT_EQ(current_text(), "l1 one\nl2 two\nl3 three!\nl4 four\nl5 five\nl6 six\nl7 seven\nl8 eight\nl9 nine\n");
    // The last edit not yet undone is the "!" typed while the buffer was narrowed.
    type_keys("^_");  // undo goes on after widening
    EXPECT_EQ(current_text(), std::string(nine) + "\n");
}

TEST_F(RegionCommands, WideningABufferWhoseNarrowedTextIsAllGone) {
    set_current_text(nine);
    put_dot(3, 0);
    put_mark(5, 0);
    ASSERT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
    // With the dot on the first line and the mark on the header line, the kill takes all of the
    // narrowed text and leaves no line.
    put_mark(0, 0);
    ASSERT_EQ(cmd_kill_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "");
    ASSERT_EQ(cmd_widen_from_region(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "l1 one\nl2 two\nl5 five\nl6 six\nl7 seven\nl8 eight\nl9 nine\n");
    EXPECT_EQ(dot(), Pos(3, 0));
}

TEST_F(RegionCommands, NarrowingMovesEveryWindowOnTheBuffer) {
    set_current_text(nine);
    type_keys("^X2");  // a second window on the buffer
    // Picks whichever of the two windows is not current, as the new one may stand before or after
    // it in the list.
    Window* other = window_list() == window_state.current_window ? window_state.current_window->next
                                                                            : window_list();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->buffer, window_state.current_window->buffer);
    other->dot_line = nth_line(9);
    other->dot_offset = 2;
    put_dot(4, 1);
    put_mark(6, 1);
    ASSERT_EQ(cmd_narrow_to_region(FALSE, 1), TRUE);
    EXPECT_EQ(other->dot_line, nth_line(1));
    EXPECT_EQ(other->dot_offset, 0);
    EXPECT_EQ(other->top_line, nth_line(1));
    // A mark the test never set in the other window is moved as well.
    EXPECT_EQ(other->mark_line[15], nth_line(1));
    type_keys("^X^S");  // no file name here: refused before any question
}

}  // namespace
