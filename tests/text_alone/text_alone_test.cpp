// The text model linked alone: the primitives keep every view of the buffer valid,
// undo takes back a command at a time, and a refused edit changes nothing.
#include "text_alone.h"

#include "ground/status.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/memory.h"
#include "text/undo.h"

// The text model's state: in the editor it is a member of the editor record.
TextState text_alone_state;
TextState& text_state = text_alone_state;

void TextAlone::SetUp() {
    free_all_buffers();
    kill_ring_reset();
    text_state = TextState{};
    last_message.clear();
    buffer = find_buffer("alone", true, 0);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(append_line(buffer, "abc"), TRUE);
    ASSERT_EQ(append_line(buffer, "def"), TRUE);
    view_attach(&a, buffer);
    view_attach(&b, buffer);
    a.top_line = b.top_line = a.dot_line = b.dot_line = line_at(1);
    text_state.current_buffer = buffer;
    text_state.current_view = &a;
    discard_undo(buffer);
    buffer->flags &= ~BF_CHANGED;
}

void TextAlone::TearDown() {
    view_detach(&a);
    view_detach(&b);
    free_all_buffers();
    kill_ring_reset();
    memory_fail_next(0);
}

Line* TextAlone::line_at(int k) const {
    Line* l = buffer->header_line->next;
    while (--k > 0 && l != buffer->header_line) l = l->next;
    return l;
}

void TextAlone::place_dot(int line, int32_t offset) {
    a.dot_line = line_at(line);
    a.dot_offset = offset;
}

void TextAlone::set_text(std::string_view text) {
    buffer_discard_text(buffer);
    while (!text.empty()) {
        auto nl = text.find('\n');
        ASSERT_EQ(append_line(buffer, text.substr(0, nl)), TRUE);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    for_each_view(buffer, [&](View* v) {
        v->dot_line = v->top_line = buffer->header_line->next;
        v->dot_offset = 0;
        v->mark_line.fill(nullptr);
    });
    discard_undo(buffer);
    buffer->flags &= ~BF_CHANGED;
}

int TextAlone::walk_number(const Line* target) const {
    int n = 1;
    for (const Line* l = buffer->header_line->next; l != buffer->header_line && l != target; l = l->next) ++n;
    return n;
}

int undo_command(Buffer* buffer) {
    int status = undo_one();
    while (status == TRUE && buffer->undo_list && buffer->undo_list->kind != UNDO_CMND) status = undo_one();
    return status;
}

namespace {

TEST_F(TextAlone, TheOtherViewKeepsItsPlaceThroughSplitsJoinsAndKills) {
    b.dot_line = line_at(2);
    b.dot_offset = 2;  // "de|f"
    b.mark_line[0] = line_at(1);
    b.mark_offset[0] = 3;  // "abc|"

    place_dot(1, 1);
    ASSERT_EQ(insert_string("x\ry"), TRUE);
    EXPECT_EQ(text(), "ax\nybc\ndef\n");
    EXPECT_EQ(a.dot_line, line_at(2));
    EXPECT_EQ(a.dot_offset, 1);
    EXPECT_EQ(b.top_line, line_at(1));
    EXPECT_EQ(b.dot_line, line_at(3));
    EXPECT_EQ(b.dot_offset, 2);
    EXPECT_EQ(b.mark_line[0], line_at(2));  // "bc" went to the new line with the mark
    EXPECT_EQ(b.mark_offset[0], 3);
    EXPECT_TRUE(buffer->flags & BF_CHANGED);

    place_dot(2, 3);
    ASSERT_EQ(delete_chars(1, true), TRUE);  // the join: "def" comes up after "ybc"
    EXPECT_EQ(text(), "ax\nybcdef\n");
    EXPECT_EQ(b.dot_line, line_at(2));
    EXPECT_EQ(b.dot_offset, 5);
    EXPECT_EQ(b.mark_offset[0], 3);

    place_dot(2, 2);
    ASSERT_EQ(delete_chars(4, true), TRUE);  // "cdef" goes from under both of b's places
    EXPECT_EQ(text(), "ax\nyb\n");
    EXPECT_EQ(b.dot_line, line_at(2));
    EXPECT_EQ(b.dot_offset, 2);
    EXPECT_EQ(b.mark_offset[0], 2);
    EXPECT_EQ(kill_text(), "\rcdef");  // kills in a row collect in one kill buffer

    buffer_discard_text(buffer);  // every place of every view ends at the header line
    for (View* v : {&a, &b}) {
        EXPECT_EQ(v->dot_line, buffer->header_line);
        EXPECT_EQ(v->top_line, buffer->header_line);
    }
    EXPECT_EQ(b.mark_line[0], buffer->header_line);
}

TEST_F(TextAlone, UndoTakesBackOneCommandAtATime) {
    Line* def = line_at(2);
    b.dot_line = def;
    b.dot_offset = 1;
    place_dot(1, 3);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(insert_string("123"), TRUE);
    record_undo(UNDO_CMND, 0, nullptr);
    ASSERT_EQ(insert_newline(), TRUE);
    ASSERT_EQ(insert_string("xy"), TRUE);
    record_undo(UNDO_CMND, 0, nullptr);
    place_dot(1, 1);
    ASSERT_EQ(delete_chars(4, false), TRUE);
    ASSERT_EQ(text(), "a3\nxy\ndef\n");

    const char* steps[] = {"abc123\nxy\ndef\n", "abc123\ndef\n", "abc\ndef\n"};
    for (const char* expected : steps) {
        ASSERT_EQ(undo_command(buffer), TRUE);
        EXPECT_EQ(text(), expected);
        EXPECT_EQ(b.dot_line, def);
        EXPECT_EQ(b.dot_offset, 1);
    }
    EXPECT_EQ(a.dot_line, line_at(1));
    EXPECT_EQ(a.dot_offset, 3);
}

TEST_F(TextAlone, ARefusedEditChangesNothing) {
    place_dot(1, 1);
    buffer->modes |= MD_VIEW;
    EXPECT_EQ(insert_string("x"), FALSE);
    EXPECT_EQ(delete_chars(1, false), FALSE);
    EXPECT_EQ(last_message, "[Key illegal in VIEW mode]");
    EXPECT_EQ(text_state.view_refusals, 2);  // the dispatcher rings once for each
    buffer->modes &= ~MD_VIEW;

    // Without memory a line cannot grow: the text, the dot and the flags stay.
    memory_fail_next(-1);
    EXPECT_EQ(insert_string(std::string(100, 'x')), FALSE);
    EXPECT_EQ(last_message, "%Can not insert string");
    memory_fail_next(0);
    EXPECT_EQ(text(), "abc\ndef\n");
    EXPECT_EQ(a.dot_line, line_at(1));
    EXPECT_EQ(a.dot_offset, 1);
    EXPECT_FALSE(buffer->flags & BF_CHANGED);
    EXPECT_EQ(buffer->undo_list, nullptr);
}

}  // namespace
