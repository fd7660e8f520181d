#include <algorithm>
#include <string>

#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "commands/movement.h"
#include "commands/words.h"
#include "display/display.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"

namespace {

using ParagraphCommands = EditorFixture;

// Line breaks shown as "|" so that the cases read on one line.
std::string wrapped(std::string text, int fill) {
    wrap_text(text, fill);
    std::replace(text.begin(), text.end(), '\r', '|');
    return text;
}

TEST_F(ParagraphCommands, WrapText) {
    struct Case {
        int fill;
        const char* text;
        const char* result;
    } cases[] = {
        {20, "one two three four five six seven", "one two three four|five six seven"},
        {5, "abcde fgh", "abcde|fgh"},                   // the fill column itself is allowed
        {5, "ab cdef", "ab|cdef"},                       // a word that crosses it moves down
        {5, "a verylongword b", "a|verylongword|b"},     // a long word stays whole
        {3, "abcdefgh", "abcdefgh"},                     // nowhere to break
        {10, "    indented words here", "    indented|words here"},  // indentation stays
        {3, "      deep", "      deep"},
        {5, "a\tb", "a|b"},                              // a tab runs to column 8
        {5, "aaa  bbbb", "aaa |bbbb"},                   // the last blank breaks
        {5, "\x01\x01\x01 x", "\x01\x01\x01|x"},         // control characters take two columns
        {1, "a b c", "a|b|c"},
        {72, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.fill), c.result) << c.text << " at " << c.fill;
}

TEST_F(ParagraphCommands, FillParagraph) {
    struct Case {
        int fill;
        const char* text;
        Pos dot;
        const char* result;
        Pos after;  // on the same character
    } cases[] = {
        {20, "one two three\nfour five six seven", {2, 5}, "one two three four\nfive six seven\n", {2, 0}},
        {20, "one two three\nfour five six seven", {1, 2}, "one two three four\nfive six seven\n", {1, 2}},
        // Only the paragraph around the dot; the next one stays.
        {10, "a b c d e f g\n\nh i j k l m n", {1, 0}, "a b c d e\nf g\n\nh i j k l m n\n", {1, 0}},
        // The last line has no line end in the file: no empty line is added.
        {5, "aaa bbb\nccc", {2, 1}, "aaa\nbbb\nccc\n", {3, 1}},
        // Long words stay whole, each on its own over-long line.
        {10, "supercalifragilistic word\nx", {1, 21}, "supercalifragilistic\nword x\n", {2, 0}},
        // The first line's indentation stays.
        {16, "  indented para with\nsome more words", {2, 0}, "  indented para\nwith some more\nwords\n", {2, 5}},
        // A short paragraph becomes one line.
        {72, "short\nlines\njoin", {3, 2}, "short lines join\n", {1, 14}},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        word_state.fillcol = c.fill;
        put_dot(c.dot.first, c.dot.second);
        type_keys("M-Q");
        EXPECT_EQ(current_text(), c.result) << c.text;
        EXPECT_EQ(dot(), c.after) << c.text;
        type_keys("^_");  // one undo step brings the old lines back
        EXPECT_EQ(current_text(), std::string(c.text) + "\n") << c.text;
    }
}

TEST_F(ParagraphCommands, FillParagraphEdges) {
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), TRUE);  // empty buffer
    EXPECT_EQ(current_text(), "");
    set_current_text("already filled\ntext");
    word_state.fillcol = 14;
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "already filled\ntext\n");
    EXPECT_FALSE(text_state.current_buffer->flags & BF_CHANGED);
    word_state.fillcol = 0;
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "No fill column set");
    word_state.fillcol = 5;
    text_state.current_buffer->modes |= MD_VIEW;
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(current_text(), "already filled\ntext\n");
}

TEST_F(ParagraphCommands, FillParagraphFromTheEndOfTheBuffer) {
    set_current_text("first\n\nsecond one\nhere");
    word_state.fillcol = 72;
    cmd_end_of_file(FALSE, 1);
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "first\n\nsecond one here\n");
    EXPECT_TRUE(dot_at_end());
}

TEST_F(ParagraphCommands, FillParagraphResetsTheFirstColumn) {
    set_current_text("a b\nc");
    window_state.current_window->first_column = 20;
    EXPECT_EQ(cmd_fill_paragraph(FALSE, 1), TRUE);
    EXPECT_EQ(window_state.current_window->first_column, 0);
}

TEST_F(ParagraphCommands, KillParagraph) {
    constexpr const char* text = "p1 a\np1 b\n\np2\n\np3";
    set_current_text(text);
    type_keys("M-^W");
    EXPECT_EQ(current_text(), "p2\n\np3\n");
    EXPECT_EQ(kill_text(), "p1 a\rp1 b\r\r");
    set_current_text(text);
    type_keys("^U 2 M-^W");  // both into one kill buffer
    EXPECT_EQ(current_text(), "p3\n");
    EXPECT_EQ(kill_text(), "p1 a\rp1 b\r\rp2\r\r");
    type_keys("^_");
    EXPECT_EQ(current_text(), std::string(text) + "\n");
    set_current_text("para one\n  indented two");  // no blank line between
    EXPECT_EQ(cmd_kill_paragraph(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "  indented two\n");
    EXPECT_EQ(cmd_kill_paragraph(TRUE, -1), FALSE);
    EXPECT_EQ(cmd_kill_paragraph(TRUE, 0), TRUE);
    EXPECT_EQ(current_text(), "  indented two\n");
    EXPECT_EQ(cmd_kill_paragraph(TRUE, 1000000000), TRUE);  // stops when all is gone
    EXPECT_EQ(current_text(), "");
}

class WordWrap : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        text_state.current_buffer->modes |= MD_WRAP;
        word_state.fillcol = 10;
    }
};

TEST_F(WordWrap, TypingPastTheFillColumnWraps) {
    type_keys("\"aaaaa bbbbbb \"");
    EXPECT_EQ(current_text(), "aaaaa\nbbbbbb \n");
    EXPECT_EQ(dot(), Pos(2, 7));
    type_keys("\"cc dd ee ff gg\"");  // no blank typed after the last word: no wrap yet
    EXPECT_EQ(current_text(), "aaaaa\nbbbbbb cc\ndd ee ff gg\n");
    type_keys("SPC");
    EXPECT_EQ(current_text(), "aaaaa\nbbbbbb cc\ndd ee ff\ngg \n");
    type_keys("^_");  // the wrapping blank is one step with its wrap
    EXPECT_EQ(current_text(), "aaaaa\nbbbbbb cc\ndd ee ff gg\n");
}

TEST_F(WordWrap, NewlinePastTheFillColumnWrapsFirst) {
    type_keys("\"aaaaa bbbbbb\"\nRET");
    EXPECT_EQ(current_text(), "aaaaa\nbbbbbb\n\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "aaaaa bbbbbb\n");
}

TEST_F(WordWrap, WrapWordItself) {
    set_current_text("no blank here at all");
    put_dot(1, 0);
    EXPECT_EQ(cmd_wrap_word(FALSE, 1), FALSE);  // nothing before the dot
    set_current_text("oneword");
    cmd_end_of_line(FALSE, 1);
    EXPECT_EQ(cmd_wrap_word(FALSE, 1), TRUE);  // no blank: the line breaks at its end
    EXPECT_EQ(current_text(), "oneword\n\n");
    set_current_text("two words");
    put_dot(1, 6);  // inside the second word
    window_state.current_window->first_column = 4;
    EXPECT_EQ(cmd_wrap_word(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "two\nwords\n");
    EXPECT_EQ(dot(), Pos(2, 2));
    EXPECT_EQ(window_state.current_window->first_column, 0);
}

}  // namespace
