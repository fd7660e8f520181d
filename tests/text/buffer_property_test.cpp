// Random buffer commands with two windows: names stay unique, view counts and view
// lists match the windows, every window and saved position names a line of its buffer.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "display/window.h"
#include "services/files/file_test_support.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text_helpers.h"

namespace {

// Drives the editor with pseudo-random key sequences and, after each one, walks the buffer list
// and the windows to see that they still agree. Positions are judged by on_buffer, which follows
// the circular line list from header_line and compares addresses only, so it never reads through
// the pointer under test. The header itself counts as a valid place. Each parameter seeds one
// generator, and a failure message carries the step and its keys, so a run can be repeated. The
// test stops at the first failing step, since later ones would build on broken state.
bool on_buffer(const Buffer* b, const Line* line) {
    if (line == b->header_line) return true;
    for (const Line* l = b->header_line->next; l != b->header_line; l = l->next)
        if (l == line) return true;
    return false;
}

void check_invariants(const std::string& what) {
    std::set<std::string> names;
    for (const Buffer* b = text_state.buffer_list; b; b = b->next) {
        EXPECT_TRUE(names.insert(b->name).second) << what << ": two buffers named " << b->name;
        int windows = 0;
        for_each_window([&](Window* w) {
            if (w->buffer != b) return;
            ++windows;
            bool listed = false;
            // Checks membership from the window's side; the walk below counts from the buffer's
            // side. With equal totals as well, a stray or repeated view cannot go unnoticed.
            for (const View* v = b->views; v; v = v->next_view) listed |= v == w;
            EXPECT_TRUE(listed) << what << ": a window of " << b->name << " not among its views";
        });
        EXPECT_EQ(b->view_count, windows) << what << ": " << b->name;
        int views = 0;
        // The count may reach windows + 1 and no more: with two windows on the buffer, a third
        // view already makes the comparison fail.
        for (const View* v = b->views; v && views <= windows; v = v->next_view) {
            EXPECT_EQ(v->buffer, b) << what << ": a view of " << b->name << " shows another buffer";
            ++views;
        }
        EXPECT_EQ(views, windows) << what << ": views listed by " << b->name;
        // The position kept in the buffer matters only while no window shows it. With a view open
        // the window holds the live position and the buffer's copy may be out of date.
        if (b->view_count == 0) {
            EXPECT_TRUE(on_buffer(b, b->dot_line)) << what << ": saved dot of " << b->name;
            for (int i = 0; i < NUM_MARKS; ++i) {
                if (b->mark_line[i]) {
                    EXPECT_TRUE(on_buffer(b, b->mark_line[i])) << what;
                }
            }
        }
    }
    bool current_listed = false;
    for (const Buffer* b = text_state.buffer_list; b; b = b->next) current_listed |= b == cur_buffer();
    EXPECT_TRUE(current_listed) << what;
    EXPECT_EQ(cur_window()->buffer, cur_buffer()) << what;
    for_each_window([&](Window* w) {
        EXPECT_TRUE(on_buffer(w->buffer, w->dot_line)) << what;
        // An offset equal to used is valid: it is the place after the last character.
        EXPECT_LE(w->dot_offset, w->dot_line->used) << what;
        for (int i = 0; i < NUM_MARKS; ++i) {
            if (w->mark_line[i]) {
                EXPECT_TRUE(on_buffer(w->buffer, w->mark_line[i])) << what;
            }
        }
    });
}

class BufferPropertyTest : public EditorFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BufferPropertyTest, RandomBufferCommandsKeepTheListSound) {
    std::mt19937 rng(GetParam());
    // The bound is inclusive: pick(4) gives 0 to 4 for the five names, and pick(11) gives twelve
    // cases, 11 falling to the default.
    auto pick = [&](int bound) { return std::uniform_int_distribution<int>(0, bound)(rng); };
    const char* names[] = {"a", "b", "c", "main", "zz"};
    ScratchDir dir;
    write_file(dir / "one", "first\nsecond\n");
    write_file(dir / "two", "x\n");
    // Splits the window before the loop, so that ^XO has another window to go to.
    type_keys("^X2");
    for (int step = 0; step < 400; ++step) {
        std::string name = names[pick(4)];
        std::string keys;
        std::string file = dir / (pick(1) ? "one" : "two");
        switch (pick(11)) {
        case 0: keys = "^XB\n\"" + name + "\"\nRET"; break;              // select-buffer
        case 1: keys = "^XX"; break;                                       // next-buffer
        // A changed buffer asks before it is dropped, so an answer follows the name.
        case 2: keys = "^XK\n\"" + name + "\"\nRET\n\"y\""; break;       // delete-buffer
        case 3: keys = "M-^N\n\"" + name + "\"\nRET\n^G"; break;         // name-buffer
        case 4: keys = "^XO"; break;                                       // other window
        case 5: keys = "\"text\"\nRET\n\"more\""; break;
        case 6: keys = "^U\n^XB\n\"" + name + "\"\nRET"; break;          // made invisible
        case 7: keys = "M-<\nM-.\nM->"; break;                             // a mark, then the end
        case 8: keys = "^X^B\n^G"; break;                                  // list-buffers
        case 9: keys = "^X^F\n\"" + file + "\"\nRET\nRET"; break;       // find-file
        case 10: keys = "^X^R\n\"" + file + "\"\nRET\n\"y\""; break;  // read-file
        default: keys = "M-~"; break;                                      // unmark-buffer
        }
        type_keys(keys);
        check_invariants("step " + std::to_string(step) + ": " + keys);
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BufferPropertyTest, ::testing::Values(11u, 12u, 13u, 2026u));

}  // namespace
