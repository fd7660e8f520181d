// Random editing keys, then undo step by step: each step gives back the text as it
// was before that key, down to the starting text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// Records other than command boundaries in the current buffer.
int change_records() {
    int n = 0;
    for (const UndoRecord* r = cur_buffer()->undo_list; r; r = r->next) n += r->kind != UNDO_CMND;
    return n;
}

class UndoKeysPropertyTest : public EditorFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UndoKeysPropertyTest, EveryKeyIsUndoneExactly) {
    std::mt19937 rng(GetParam());
    const char* keys[] = {"\"a\"", "RET", "^K", "^K", "^Y", "^Y", "M-Y", "^D", "^H", "^O",
                          "^F", "^B", "^N", "^P", "^A", "^E", "M-<", "M->", "^T", "^U 3 ^D",
                          "^U 2 ^K", "^U 3 z", "^C", "^U 2 ^Y", "^X^O", "^J", "^@", "^X^X",
                          "M-D", "M-^H", "M-U", "M-C", "^X^U", "^X^L", "^W", "M-W", "M-Q", "^I",
                          "^X2", "^XO", "^XO", "^X1", "^X0"};
    constexpr int key_count = sizeof keys / sizeof keys[0];
    const std::string start = "one two\n\nthree\nfour five six\n";
    set_current_text(start);
    discard_undo(cur_buffer());
    std::vector<std::string> before;
    std::vector<std::string> typed;
    for (int step = 0; step < 600; ++step) {
        std::string k = keys[std::uniform_int_distribution<int>(0, key_count - 1)(rng)];
        std::string text = current_text();
        int changes = change_records();
        type_keys(k);
        typed.push_back(k);
        // A key that recorded no change (a motion) is no undo step.
        if (change_records() > changes) before.push_back(text);
        else before.push_back("\x01");
        for_each_window([&](Window* w) {
            Line* header = w->buffer->header_line;
            bool on_buffer = w->dot_line == header;
            for (Line* l = header->next; l != header && !on_buffer; l = l->next) on_buffer = l == w->dot_line;
            ASSERT_TRUE(on_buffer) << k;
            ASSERT_LE(w->dot_offset, w->dot_line->used) << k;
        });
        if (change_records() == changes) {
            ASSERT_EQ(current_text(), text) << k;
        }
    }
    std::string history;
    for (const std::string& k : typed) history += k + " ";
    // Undo from the newest: every change comes back.
    for (size_t i = before.size(); i-- > 0;) {
        if (before[i] == "\x01") continue;
        std::string now = current_text();
        type_keys("^_");
        ASSERT_EQ(current_text(), before[i]) << "undoing key " << i << " (" << typed[i] << ") from\n"
                                             << now << "\nkeys: " << history;
    }
    EXPECT_EQ(current_text(), start);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoKeysPropertyTest, ::testing::Values(5u, 6u, 7u, 8u, 1234u, 777u));

}  // namespace
