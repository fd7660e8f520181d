// Views: the primitives repair every view of the buffer they change, windows or not,
// and no view of another buffer.
#include <gtest/gtest.h>

#include "support/editor_fixture.h"
#include "text/view.h"
#include "text_helpers.h"

namespace {

class ViewTest : public EditorFixture {};

// A view that leaves its buffer's list however the test ends.
struct ScopedView : View {
    explicit ScopedView(Buffer* b) { view_attach(this, b); }
    ~ScopedView() { view_detach(this); }
};

TEST_F(ViewTest, PrimitivesRepairAViewThatIsNoWindowAndNoViewOfAnotherBuffer) {
    set_current_text("abc\ndef");
    ScopedView bare(cur_buffer());  // a view the display knows nothing of
    bare.top_line = line_at(1);
    bare.dot_line = line_at(2);
    bare.dot_offset = 2;
    bare.mark_line[0] = line_at(1);
    bare.mark_offset[0] = 3;
    Buffer* other = find_buffer("other", true, 0);
    ASSERT_EQ(append_line(other, "elsewhere"), TRUE);
    ScopedView apart(other);
    apart.top_line = apart.dot_line = other->header_line->next;
    apart.dot_offset = 4;

    place_dot(1, 0);
    ASSERT_EQ(insert_string("x\ry"), TRUE);  // "x" / "yabc" / "def"
    EXPECT_EQ(current_text(), "x\nyabc\ndef\n");
    EXPECT_EQ(bare.top_line, line_at(1));  // the split's new first line took the top
    EXPECT_EQ(bare.dot_line, line_at(3));
    EXPECT_EQ(bare.dot_offset, 2);
    EXPECT_EQ(bare.mark_line[0], line_at(2));
    EXPECT_EQ(bare.mark_offset[0], 4);
    EXPECT_TRUE(bare.flags & WIN_REDRAW);  // two views: every row is rebuilt

    place_dot(1, 1);
    ASSERT_EQ(delete_chars(1, false), TRUE);  // joins "x" and "yabc"; the old lines go
    EXPECT_EQ(bare.top_line, line_at(1));
    EXPECT_EQ(bare.mark_line[0], line_at(1));
    EXPECT_EQ(bare.mark_offset[0], 5);
    place_dot(2, 0);
    ASSERT_EQ(delete_chars(3, false), TRUE);  // "def" loses its text under the dot
    EXPECT_EQ(bare.dot_line, line_at(2));
    EXPECT_EQ(bare.dot_offset, 0);

    EXPECT_EQ(apart.flags, 0);
    EXPECT_EQ(apart.dot_line, other->header_line->next);
    EXPECT_EQ(apart.dot_offset, 4);
    EXPECT_EQ(other->flags & BF_CHANGED, 0);
    view_detach(&apart);
    view_detach(&bare);
    EXPECT_EQ(cur_buffer()->view_count, 1);
    EXPECT_EQ(cur_buffer()->views, static_cast<View*>(cur_window()));
}

TEST_F(ViewTest, TheLastViewToGoSavesItsPositionsInTheBuffer) {
    set_current_text("one\ntwo");
    Buffer* b = find_buffer("spare", true, 0);
    ASSERT_EQ(append_line(b, "first"), TRUE);
    ASSERT_EQ(append_line(b, "second"), TRUE);
    ScopedView a(b), c(b);
    Line* second = b->header_line->prev;
    a.dot_line = b->header_line->next;
    c.dot_line = second;
    c.dot_offset = 3;
    c.mark_line[5] = second;
    c.mark_offset[5] = 1;
    c.first_column = 7;
    view_detach(&a);  // one view left: the buffer keeps what it had
    EXPECT_EQ(b->view_count, 1);
    EXPECT_EQ(b->views, &c);
    EXPECT_EQ(b->dot_line, b->header_line->next);
    view_detach(&c);
    EXPECT_EQ(b->view_count, 0);
    EXPECT_EQ(b->views, nullptr);
    EXPECT_EQ(b->dot_line, second);
    EXPECT_EQ(b->dot_offset, 3);
    EXPECT_EQ(b->mark_line[5], second);
    EXPECT_EQ(b->mark_offset[5], 1);
    EXPECT_EQ(b->first_column, 7);
    EXPECT_EQ(c.buffer, nullptr);
}

}  // namespace
