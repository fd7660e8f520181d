// Replacing: positions, marks and undo stay sound over a large buffer; empty matches
// end the loop; a query stopped part way keeps exactly what was replaced.
#include <gtest/gtest.h>

#include "ground/message.h"
#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"
#include "text/undo.h"

namespace {

class Replace : public EditorFixture {};

TEST_F(Replace, AMillionLinesKeepDotMarksAndUndo) {
    constexpr int LINES = 1'000'000;
    std::string text;
    text.reserve(LINES * 9);
    for (int i = 0; i < LINES; ++i) text += "w word x\n";
    set_current_text(text);
    Window* w = search_window();
    Buffer* b = search_buffer();
    // Mark 0 on the "x" of a middle line; dot at the start.
    dot_to(LINES / 2, 7);
    w->mark_line[0] = w->dot_line;
    w->mark_offset[0] = 7;
    Line* marked = w->dot_line;
    dot_to(1, 0);
    type_keys("M-R\n\"word\"\nESC\n\"other\"\nESC");
    EXPECT_EQ(message_line(), "1000000 substitutions");
    EXPECT_EQ(line_number(b, w->dot_line), LINES);
    EXPECT_EQ(w->dot_offset, 7);
    ASSERT_NE(w->mark_line[0], nullptr);
    EXPECT_EQ(line_number(b, w->mark_line[0]), LINES / 2);
    EXPECT_EQ(w->mark_line[0]->view(), "w other x");
    EXPECT_EQ(w->mark_offset[0], 8);
    (void)marked;
    std::string replaced;
    for (int i = 0; i < LINES; ++i) replaced += "w other x\n";
    EXPECT_EQ(current_text(), replaced);
    // One undo takes the whole command back.
    type_keys("^_");
    EXPECT_EQ(current_text(), text);
    EXPECT_EQ(line_number(b, w->mark_line[0]), LINES / 2);
}

TEST_F(Replace, EmptyMatchesNeverLoop) {
    set_modes(MD_MAGIC);
    struct Case {
        const char* text;
        const char* keys;
        const char* after;
        const char* message;
    };
    const Case cases[] = {
        {"abc\n", "M-R\n\"x*\"\nESC\n\"-\"\nESC", "-abc\n", "Empty string replaced, stopping."},
        // After "xx" the empty text before "a" is the next match.
        {"xxa\n", "M-R\n\"x*\"\nESC\n\"-\"\nESC", "--a\n", "Empty string replaced, stopping."},
        {"abc\n", "M-^R\n\"x*\"\nESC\n\"-\"\nESC\n!", "-abc\n", "Empty string replaced, stopping."},
        {"ab\n", "M-^R\n\"x*\"\nESC\n\"-\"\nESC\nn n n", "ab\n", "0 substitutions"},
        {"ab\n", "M-^R\n\"^\"\nESC\n\"> \"\nESC\ny", "> ab\n", "1 substitutions"},
    };
    for (const Case& c : cases) {
        set_current_text(c.text);
        set_modes(MD_MAGIC);
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.after) << c.keys;
        EXPECT_EQ(message_line(), c.message) << c.keys;
    }
}

TEST_F(Replace, QueryStoppedPartWayKeepsOnlyWhatWasReplaced) {
    set_current_text("a a a a\n");
    type_keys("M-^R\n\"a\"\nESC\n\"b\"\nESC\ny y ^G");
    EXPECT_EQ(text_with_dot(), "b b |a a\n");
    EXPECT_EQ(message_line(), "Aborted!");
    // Each answer is its own step of undo.
    type_keys("^_");
    EXPECT_EQ(current_text(), "b a a a\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a a a a\n");
}

TEST_F(Replace, UndoAnswerPutsTheOldTextBack) {
    set_current_text("one two one\n");
    set_modes(MD_MAGIC);
    type_keys("M-^R\n\"o\\(n\\)e\"\nESC\n\"[\\1]\"\nESC\ny u n n");
    EXPECT_EQ(text_with_dot(), "one two o|ne\n");
    EXPECT_EQ(message_line(), "0 substitutions");
}

TEST_F(Replace, InvalidPatternChangesNothing) {
    set_current_text("a[b\n");
    set_modes(MD_MAGIC);
    type_keys("M-R\n\"a[\"\nESC");
    EXPECT_EQ(current_text(), "a[b\n");
    EXPECT_EQ(message_line(), "%Character class not ended");
    EXPECT_EQ(search_buffer()->undo_list == nullptr || search_buffer()->undo_list->kind == UNDO_CMND, true);
}

}  // namespace
