/*
 * Checks word motion, case change, deletion and counting, mostly from tables whose rows load a
 * text, place the dot, run one command and compare what it left behind. Positions are pairs of
 * line and offset, with lines counted from 1. Killed text shows a line end as "\r", while buffer
 * text shows it as "\n". Since set_current_text leaves the dot at the start, some cases place no
 * dot of their own.
 */
#include <string>

#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "commands/movement.h"
#include "commands/words.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/undo.h"

namespace {

using WordCommands = EditorFixture;

TEST_F(WordCommands, Motions) {
    struct Case {
        CommandFunction command;
        int n;
        const char* text;
        Pos from;
        // FALSE tells that the motion ran into an end of the text, not that the dot stayed: going
        // back from offset 3 of "first word" gives FALSE with the dot moved to offset 0.
        int status;
        Pos to;  // line 0: the end of the buffer
    } cases[] = {
        {cmd_next_word, 1, "hello, world", {1, 2}, TRUE, {1, 7}},
        {cmd_end_of_word, 1, "hello, world", {1, 7}, TRUE, {1, 12}},
        {cmd_next_word, 2, "a b c d", {1, 0}, TRUE, {1, 4}},
        {cmd_next_word, 1, "ab\n  cd", {1, 0}, TRUE, {2, 2}},      // across the line end
        {cmd_next_word, 1, "last", {1, 1}, FALSE, {0, 0}},         // runs into the end
        {cmd_next_word, -1, "one two", {1, 5}, TRUE, {1, 4}},     // negative: back
        {cmd_previous_word, 1, "one two", {1, 5}, TRUE, {1, 4}},
        {cmd_previous_word, 2, "one two three", {1, 13}, TRUE, {1, 4}},
        {cmd_previous_word, 1, "ab\n  cd", {2, 2}, FALSE, {1, 0}},  // the first word: FALSE at the start
        {cmd_previous_word, 1, "x ab\n  cd", {2, 2}, TRUE, {1, 2}},
        {cmd_previous_word, 1, "first word", {1, 3}, FALSE, {1, 0}},  // reaches the start
        {cmd_previous_word, 1, "", {0, 0}, FALSE, {0, 0}},
        {cmd_end_of_word, -1, "one two", {1, 6}, TRUE, {1, 4}},
        {cmd_end_of_word, 1, "foo_bar2 x", {1, 0}, TRUE, {1, 8}},  // "_" and digits belong
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        if (c.from.first == 0) cmd_end_of_file(FALSE, 1);
        else put_dot(c.from.first, c.from.second);
        EXPECT_EQ(c.command(TRUE, c.n), c.status) << c.text;
        if (c.to.first == 0) EXPECT_TRUE(dot_at_end()) << c.text;
        else EXPECT_EQ(dot(), c.to) << c.text;
    }
}

TEST_F(WordCommands, WordCharactersFromWchars) {
    set_current_text("cab dab");
    // This set replaces the usual letters, digits and "_" instead of adding to them; with the
    // usual set the next word would start at offset 4, not 5.
    word_state.wchars = "abc";
    EXPECT_EQ(cmd_end_of_word(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(1, 3));
    EXPECT_EQ(cmd_next_word(FALSE, 1), TRUE);  // "d" is no word character
    EXPECT_EQ(dot(), Pos(1, 5));
}

TEST_F(WordCommands, CaseCommands) {
    struct Case {
        const char* keys;
        const char* text;
        int32_t from;
        const char* result;
        int32_t to;
        // One record for each character that really changes: "MiXeD" to "mixed" makes 3, not 5.
        int records;  // REPC records made
    } cases[] = {
        {"M-C", "hELLO world", 0, "Hello world", 5, 5},
        {"M-U", "one two three", 0, "ONE two three", 3, 3},
        {"ESC 2 M-U", "one two three", 0, "ONE TWO three", 7, 6},
        {"M-L", "  MiXeD case", 0, "  mixed case", 7, 3},
        {"M-U", "half", 2, "haLF", 4, 2},      // from inside a word: the rest of it
        {"M-C", "x 42abc", 1, "x 42abc", 7, 0},  // a digit first: nothing to change
        {"ESC 0 M-U", "abc", 0, "abc", 0, 0},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        put_dot(1, c.from);
        int before = text_state.current_buffer->undo_count;
        type_keys(c.keys);
        EXPECT_EQ(current_text(), std::string(c.result) + "\n") << c.keys << " " << c.text;
        EXPECT_EQ(dot(), Pos(1, c.to)) << c.keys << " " << c.text;
        int repc = 0;
        // The walk covers the whole undo list, so the exact match below also needs
        // set_current_text to leave no REPC record of the case before.
        for (const UndoRecord* r = text_state.current_buffer->undo_list; r; r = r->next)
            if (r->kind == UNDO_REPC) ++repc;
        EXPECT_EQ(repc, c.records) << c.keys << " " << c.text;
        EXPECT_GE(text_state.current_buffer->undo_count - before, c.records);
    }
    set_current_text("abc");
    EXPECT_EQ(cmd_case_word_upper(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_case_word_capitalize(TRUE, -1), FALSE);
    EXPECT_EQ(current_text(), "abc\n");
    set_current_text("two words");
    type_keys("ESC 2 M-U");
    // Eight characters changed, 3 in "two" and 5 in "words", and a single undo has to take all of
    // them back.
    type_keys("^_");  // one step undoes both words
    EXPECT_EQ(current_text(), "two words\n");
}

TEST_F(WordCommands, DeleteNextWord) {
    struct Case {
        // A count above 0 kills that many words with the blanks after them, up to the next word; 0
        // stops at the end of the word and leaves the blank.
        int n;
        const char* text;
        Pos from;
        // Holds its own line end, because a kill through the last line leaves no line at all and
        // the text is then "".
        const char* result;
        const char* killed;
    } cases[] = {
        {2, "one two three", {1, 0}, "three\n", "one two "},
        {0, "one two three", {1, 0}, " two three\n", "one"},
        {1, "one two", {1, 1}, "otwo\n", "ne "},
        {1, "end\n    next", {1, 0}, "next\n", "end\r    "},  // the line end and the indentation
        {1, "  , word rest", {1, 0}, "rest\n", "  , word "},
        {3, "a b", {1, 0}, "", "a b\r"},  // more words than there are
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        put_dot(c.from.first, c.from.second);
        cmd_delete_next_word(TRUE, c.n);
        EXPECT_EQ(current_text(), c.result) << c.text << " n " << c.n;
        EXPECT_EQ(kill_text(), c.killed) << c.text << " n " << c.n;
        // A forward kill leaves the dot where it was, even in the emptied buffer, where dot()
        // still gives (1, 0).
        EXPECT_EQ(dot(), c.from) << c.text;
    }
    EXPECT_EQ(cmd_delete_next_word(TRUE, -1), FALSE);
}

TEST_F(WordCommands, DeletePreviousWord) {
    struct Case {
        int n;
        const char* text;
        Pos from;
        const char* result;
        // In text order, although the words are taken backward: two words from the end of "one two
        // three" give "two three".
        const char* killed;
        Pos to;
    } cases[] = {
        {1, "one two three", {1, 13}, "one two \n", "three", {1, 8}},
        {2, "one two three", {1, 13}, "one \n", "two three", {1, 4}},
        {1, "one two", {1, 6}, "one o\n", "tw", {1, 4}},  // from inside a word
        {1, "one two  ", {1, 9}, "one \n", "two  ", {1, 4}},
        {1, "first", {1, 5}, "\n", "first", {1, 0}},        // the first word of the buffer
        {1, "ab\ncd", {2, 0}, "cd\n", "ab\r", {1, 0}},      // back over a line end
        {5, "x y", {1, 3}, "\n", "x y", {1, 0}},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        put_dot(c.from.first, c.from.second);
        EXPECT_EQ(cmd_delete_previous_word(TRUE, c.n), TRUE) << c.text;
        EXPECT_EQ(current_text(), c.result) << c.text << " n " << c.n;
        EXPECT_EQ(kill_text(), c.killed) << c.text << " n " << c.n;
        EXPECT_EQ(dot(), c.to) << c.text;
    }
    set_current_text("abc");
    // Backward, a count of 0 is refused, while cmd_delete_next_word takes it as a kill to the end
    // of the word.
    EXPECT_EQ(cmd_delete_previous_word(TRUE, 0), FALSE);
    EXPECT_EQ(cmd_delete_previous_word(TRUE, -2), FALSE);
    EXPECT_EQ(cmd_delete_previous_word(TRUE, 1), FALSE);  // at the start of the buffer
    EXPECT_EQ(current_text(), "abc\n");
}

TEST_F(WordCommands, WordKillsCollectAndUndo) {
    set_current_text("alpha beta gamma");
    cmd_end_of_line(FALSE, 1);
    type_keys("M-^H M-^H");
    EXPECT_EQ(kill_text(), "beta gamma");
    EXPECT_EQ(current_text(), "alpha \n");
    // The two kills before ran together, the later one put in front. ^A ends that run, so this
    // kill starts a new text instead of adding to "beta gamma".
    type_keys("^A M-D");  // the blanks and the line end after the last word go too
    EXPECT_EQ(current_text(), "");
    EXPECT_EQ(kill_text(), "alpha \r");
    // Three kills need three undos: collecting into one kill text does not join the undo steps.
    type_keys("^_ ^_ ^_");
    EXPECT_EQ(current_text(), "alpha beta gamma\n");
}

TEST_F(WordCommands, HugeCountsStopAtTheEndsOfTheText) {
    constexpr int huge = 2000000000;
    set_current_text("a b\nc");
    EXPECT_EQ(cmd_next_word(TRUE, huge), FALSE);
    EXPECT_TRUE(dot_at_end());
    EXPECT_EQ(cmd_previous_word(TRUE, huge), FALSE);
    EXPECT_EQ(dot(), Pos(1, 0));
    // FALSE again means that the words ran out; those that exist are still changed. The two
    // deletions below return TRUE for the same count.
    EXPECT_EQ(cmd_case_word_upper(TRUE, huge), FALSE);
    EXPECT_EQ(current_text(), "A B\nC\n");
    put_dot(1, 0);
    EXPECT_EQ(cmd_delete_next_word(TRUE, huge), TRUE);
    EXPECT_EQ(current_text(), "");
    set_current_text("a b\nc");
    cmd_end_of_file(FALSE, 1);
    EXPECT_EQ(cmd_delete_previous_word(TRUE, huge), TRUE);
    EXPECT_EQ(current_text(), "\n");  // the last line's own end is no character before the dot
}

TEST_F(WordCommands, WordCommandsRefusedInViewMode) {
    const CommandFunction changing[] = {cmd_case_word_upper, cmd_case_word_lower, cmd_case_word_capitalize,
                                        cmd_delete_next_word, cmd_delete_previous_word};
    for (CommandFunction command : changing) {
        set_current_text("some Words");
        // At the start of "Words" each command would leave a trace if it ran: upper and lower
        // change letters, the deletions have a word on either side, and capitalize, with nothing
        // to change, would still move the dot to 10.
        put_dot(1, 5);
        text_state.current_buffer->modes |= MD_VIEW;
        EXPECT_EQ(command(FALSE, 1), FALSE);
        EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
        EXPECT_EQ(current_text(), "some Words\n");
        EXPECT_EQ(dot(), Pos(1, 5));
    }
}

TEST_F(WordCommands, CountWords) {
    struct Case {
        const char* text;
        // Chars takes in blanks and line ends, and the average divides that total by the words:
        // "ab cd" is 5 characters and a line end, 6 / 2 = 3.00. Lines is one more than the line
        // ends in the region, so an empty region counts 1. With no words the average shows as
        // 0.00.
        const char* message;
    } cases[] = {
        {"ab cd", "Words 2 Chars 6 Lines 2 Avg chars/word 3.00"},
        {"foo_bar x-1", "Words 4 Chars 12 Lines 2 Avg chars/word 3.00"},  // "_" and "-" split
        {"", "Words 0 Chars 0 Lines 1 Avg chars/word 0.00"},
        {"one\n\ntwo three", "Words 3 Chars 15 Lines 4 Avg chars/word 5.00"},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        Window* w = window_state.current_window;
        w->mark_line[0] = w->buffer->header_line;  // the whole buffer
        w->mark_offset[0] = 0;
        EXPECT_EQ(cmd_count_words(FALSE, 1), TRUE);
        EXPECT_EQ(message_line(), c.message) << c.text;
    }
    set_current_text("ab cd");
    Window* w = window_state.current_window;
    w->mark_line[0] = w->dot_line;
    // The mark stands before the line end, so that is left out: 5 characters, 1 line, 5 / 2 =
    // 2.50.
    w->mark_offset[0] = 5;
    type_keys("M-^C");
    EXPECT_EQ(message_line(), "Words 2 Chars 5 Lines 1 Avg chars/word 2.50");
    word_state.wchars = "x";  // not used here
    EXPECT_EQ(cmd_count_words(FALSE, 1), TRUE);
    EXPECT_EQ(message_line(), "Words 2 Chars 5 Lines 1 Avg chars/word 2.50");
    w->mark_line[0] = nullptr;
    EXPECT_EQ(cmd_count_words(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "No mark set in this window");
}

}  // namespace
