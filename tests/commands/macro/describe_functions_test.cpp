/*
 * Runs describe-functions and reads back the buffer it fills: one line for each macro function,
 * then an empty line. The buffer must be invisible in the buffer flags and still be on show in a
 * window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/core/bindings.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/functions.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class DescribeFunctionsTest : public EditorFixture {};

std::vector<std::string> lines_of(const Buffer* b) {
    // Lines form a ring closed by the header line, so the walk starts behind it and stops on
    // reaching it again. An empty buffer gives no lines.
    std::vector<std::string> out;
    for (const Line* l = b->header_line->next; l != b->header_line; l = l->next)
        out.emplace_back(l->view());
    return out;
}

TEST_F(DescribeFunctionsTest, ListsEveryFunctionThenAnEmptyLine) {
    message_state.popflag = false;
    ASSERT_EQ(find_command("describe-functions")->function, cmd_describe_functions);
    // Run twice: the list is cleared and refilled, not appended to.
    ASSERT_EQ(cmd_describe_functions(FALSE, 1), TRUE);
    ASSERT_EQ(cmd_describe_functions(FALSE, 1), TRUE);
    Buffer* list = find_buffer("Function list", false, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->flags & BF_INVISIBLE);
    std::vector<std::string> lines = lines_of(list);
    // The extra line is the empty one at the end, so the last function name sits at FUNCTION_COUNT
    // - 1.
    ASSERT_EQ(lines.size(), static_cast<size_t>(FUNCTION_COUNT) + 1);
    EXPECT_EQ(lines.front(), "&abbrev");
    EXPECT_EQ(lines[2], "&add");
    EXPECT_EQ(lines[FUNCTION_COUNT - 1], "&xlate");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(message_line(), "");

    // Shown in a window of the screen.
    bool shown = false;
    for (Window* w = window_list(); w; w = w->next) shown |= w->buffer == list;
    EXPECT_TRUE(shown);
}

}  // namespace
