#include "commands/dot_helpers.h"
#include "commands/movement.h"
#include "support/editor_fixture.h"

namespace {

using Paragraphs = EditorFixture;

constexpr const char* text =
    "first para\n"   // 1
    "goes on\n"      // 2
    "\n"             // 3
    "second one\n"   // 4
    "more\n"         // 5
    "  indented\n"   // 6
    "tail";          // 7

TEST_F(Paragraphs, NextParagraphGoesToTheEndOfEachParagraph) {
    set_current_text(text);
    const Pos stops[] = {{2, 7}, {5, 4}, {7, 4}};
    for (const Pos& stop : stops) {
        EXPECT_EQ(cmd_next_paragraph(FALSE, 1), TRUE);
        EXPECT_EQ(dot(), stop);
    }
    EXPECT_EQ(cmd_next_paragraph(FALSE, 1), TRUE);  // at the end: stays on the last word
    EXPECT_EQ(dot(), Pos(7, 4));
}

TEST_F(Paragraphs, PreviousParagraphGoesToTheStartOfEachParagraph) {
    set_current_text(text);
    cmd_end_of_file(FALSE, 1);
    const Pos stops[] = {{6, 2}, {4, 0}, {1, 0}};
    for (const Pos& stop : stops) {
        EXPECT_EQ(cmd_previous_paragraph(FALSE, 1), TRUE);
        EXPECT_EQ(dot(), stop);
    }
    EXPECT_EQ(cmd_previous_paragraph(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(1, 0));
}

TEST_F(Paragraphs, FromInsideAParagraphPreviousGoesToItsStart) {
    set_current_text(text);
    put_dot(5, 2);
    cmd_previous_paragraph(FALSE, 1);
    EXPECT_EQ(dot(), Pos(4, 0));
}

TEST_F(Paragraphs, CountsAndNegativeArgumentsThroughTheKeys) {
    set_current_text(text);
    type_keys("ESC 2 M-N");
    EXPECT_EQ(dot(), Pos(5, 4));
    type_keys("ESC - 1 M-N");  // negative: back
    EXPECT_EQ(dot(), Pos(4, 0));
    type_keys("M-P");
    EXPECT_EQ(dot(), Pos(1, 0));
}

TEST_F(Paragraphs, FmtleadStartsParagraphs) {
    set_current_text("text here\n.sp\nmore text\nend");
    movement_state.fmtlead = ".";
    cmd_next_paragraph(FALSE, 1);
    EXPECT_EQ(dot(), Pos(1, 9));
    // Backward, the test is on the line before: "more text" follows ".sp".
    put_dot(4, 1);
    cmd_previous_paragraph(FALSE, 1);
    EXPECT_EQ(dot(), Pos(3, 0));
}

TEST_F(Paragraphs, EmptyBufferIsHarmless) {
    EXPECT_EQ(cmd_next_paragraph(FALSE, 3), TRUE);
    EXPECT_EQ(cmd_previous_paragraph(FALSE, 3), TRUE);
    EXPECT_TRUE(dot_at_end());
}

}  // namespace

namespace {

// A count far beyond the paragraphs there are stops at the ends of the text
// instead of repeating the last pass (INT_MAX passes would hang).
TEST_F(Paragraphs, HugeCountsStopAtTheEnds) {
    set_current_text(text);
    EXPECT_EQ(cmd_next_paragraph(TRUE, INT_MAX), TRUE);
    EXPECT_EQ(dot(), Pos(7, 4));
    EXPECT_EQ(cmd_previous_paragraph(TRUE, INT_MAX), TRUE);
    EXPECT_EQ(dot(), Pos(1, 0));
    set_current_text("  \n\n");  // no word at all
    EXPECT_EQ(cmd_next_paragraph(TRUE, INT_MAX), TRUE);
    EXPECT_EQ(cmd_previous_paragraph(TRUE, INT_MAX), TRUE);
}

}  // namespace
