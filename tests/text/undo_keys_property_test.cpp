// Random editing keys, then undo step by step: each step gives back the text as it
// was before that key, down to the starting text; redo then goes the same way back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/editing_commands.h"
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

// Records of text changes (what a redo step needs, a dot position alone is none).
int text_records() {
    int n = 0;
    for (const UndoRecord* r = cur_buffer()->undo_list; r; r = r->next)
        n += r->kind != UNDO_CMND && r->kind != UNDO_CPOS;
    return n;
}

// The records as list-undos shows them, newest first.
std::vector<std::string> listed_records() {
    std::vector<std::string> out;
    for (const UndoRecord* r = cur_buffer()->undo_list; r; r = r->next) {
        std::string data = r->kind == UNDO_DSTR ? std::string(r->data, static_cast<size_t>(r->count))
                                                : std::string(1, r->data[0]);
        out.push_back(std::to_string(r->kind) + " " + std::to_string(r->line) + "/" + std::to_string(r->offset) +
                      " " + std::to_string(r->count) + " " + data);
    }
    return out;
}

// Undo all the way, then redo step by step: each redo gives the text after the next
// key again, and at the end the records are those from before the undos.
TEST_P(UndoKeysPropertyTest, EveryUndoneKeyIsRedoneExactly) {
    std::mt19937 rng(GetParam());
    const char* keys[] = {"\"a\"", "RET", "^K", "^K", "^Y", "^Y", "M-Y", "^D", "^H", "^O",
                          "^F", "^B", "^N", "^P", "^A", "^E", "M-<", "M->", "^T", "^U 3 ^D",
                          "^U 2 ^K", "^U 3 z", "^C", "^U 2 ^Y", "^X^O", "^J", "^@", "^X^X",
                          "M-D", "M-^H", "M-U", "M-C", "^X^U", "^X^L", "^W", "M-W", "M-Q", "^I"};
    constexpr int key_count = sizeof keys / sizeof keys[0];
    const std::string start = "one two\n\nthree\nfour five six\n";
    set_current_text(start);
    discard_undo(cur_buffer());
    std::vector<std::string> after;  // the text after each key that changed it
    std::string history;
    for (int step = 0; step < 300; ++step) {
        std::string k = keys[std::uniform_int_distribution<int>(0, key_count - 1)(rng)];
        int changes = text_records();
        type_keys(k);
        history += k + " ";
        if (text_records() > changes) after.push_back(current_text());
    }
    std::vector<std::string> records = listed_records();
    ASSERT_EQ(cmd_undo(TRUE, 100000), TRUE);
    ASSERT_EQ(current_text(), start) << "keys: " << history;
    for (size_t i = 0; i < after.size(); ++i) {
        type_keys("M-^_");
        ASSERT_EQ(current_text(), after[i]) << "redoing change " << i << "\nkeys: " << history;
    }
    type_keys("M-^_");
    EXPECT_EQ(current_text(), after.empty() ? start : after.back());
    // Under them the boundary the first redo key wrote when the list was empty.
    std::vector<std::string> now = listed_records();
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.back().rfind("1 ", 0), 0u) << now.back();
    now.pop_back();
    size_t same = 0;
    while (same < now.size() && same < records.size() && now[same] == records[same]) ++same;
    EXPECT_EQ(now, records) << "first difference at record " << same << " of " << now.size() << "/"
                            << records.size() << "\nkeys: " << history;
    ASSERT_EQ(cmd_undo(TRUE, 100000), TRUE);
    EXPECT_EQ(current_text(), start) << "keys: " << history;
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoKeysPropertyTest, ::testing::Values(5u, 6u, 7u, 8u, 1234u, 777u));

}  // namespace
