#include <string>

#include "commands/dot_helpers.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "display/display.h"
#include "ground/message.h"
#include "support/editor_fixture.h"

namespace {

using NewlineAndIndent = EditorFixture;

TEST_F(NewlineAndIndent, CopiesTheLineIndentation) {
    set_current_text("          x");  // 10 columns: a tab and two blanks
    cmd_end_of_line(FALSE, 1);
    type_keys("^J");
    EXPECT_EQ(current_text(), "          x\n\t  \n");
    EXPECT_EQ(dot(), Pos(2, 3));
    type_keys("ESC 2 ^J");  // the line now measures 10 columns too
    EXPECT_EQ(current_text(), "          x\n\t  \n\t  \n\t  \n");
    text_state.hardtab = 0;  // blanks only, measured up to the first tab
    set_current_text("  \tx");
    cmd_end_of_line(FALSE, 1);
    EXPECT_EQ(cmd_newline_and_indent(FALSE, 1), TRUE);
    EXPECT_EQ(current_text(), "  \tx\n  \n");
    EXPECT_EQ(cmd_newline_and_indent(TRUE, -1), FALSE);
    text_state.hardtab = 8;
    text_state.current_buffer->modes |= MD_VIEW;
    EXPECT_EQ(cmd_newline_and_indent(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
}

}  // namespace
