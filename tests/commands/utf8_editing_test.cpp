// Editing UTF-8 text with invalid bytes: the character commands act on whole
// characters, and whatever moves or edits, no position of any view is left inside a
// character's bytes; undoing everything gives back the text byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/dot_helpers.h"
#include "ground/utf8.h"
#include "display/screen.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

class Utf8Editing : public EditorFixture {
protected:
    void SetUp() override { start({"--utf8"}); }
    void text(std::string_view t, int line, int32_t offset) {
        set_current_text(t);
        put_dot(line, offset);
    }
};

// "a", "é", "中", e + combining acute, "😀", an invalid byte, "z".
const std::string sample = "a\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81\xF0\x9F\x98\x80\xFFz";

TEST_F(Utf8Editing, CharacterMovesStepOverWholeCharacters) {
    text(sample, 1, 0);
    std::vector<int32_t> offsets;
    for (int i = 0; i < 9; ++i) {
        offsets.push_back(dot().second);
        type_keys("^F");
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 1, 3, 6, 7, 9, 13, 14, 15}));
    EXPECT_EQ(dot(), Pos(2, 0));  // over the line end
    std::vector<int32_t> back;
    for (int i = 0; i < 9; ++i) {
        type_keys("^B");
        back.insert(back.begin(), dot().second);
    }
    EXPECT_EQ(back, (std::vector<int32_t>{0, 1, 3, 6, 7, 9, 13, 14, 15}));
    type_keys("^U 3 ^F");
    EXPECT_EQ(dot(), Pos(1, 6));
}

TEST_F(Utf8Editing, DeletionsTakeWholeCharacters) {
    struct Case {
        int32_t offset;
        const char* keys;
        std::string result;
    } cases[] = {
        {1, "^D", "a\xE4\xB8\xAD" "e\xCC\x81\xF0\x9F\x98\x80\xFFz\n"},
        {6, "DEL", "a\xC3\xA9" "e\xCC\x81\xF0\x9F\x98\x80\xFFz\n"},
        {3, "^U 2 ^D", "a\xC3\xA9\xCC\x81\xF0\x9F\x98\x80\xFFz\n"},  // the mark stays
        {13, "DEL", "a\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81\xFFz\n"},
        {13, "^D", "a\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81\xF0\x9F\x98\x80z\n"},
        {15, "^U 2 DEL", "a\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81\xF0\x9F\x98\x80\n"},
    };
    for (const Case& c : cases) {
        text(sample, 1, c.offset);
        type_keys(c.keys);
        EXPECT_EQ(current_text(), c.result) << c.keys << " at " << c.offset;
    }
    // A killed character comes back whole.
    text(sample, 1, 3);
    type_keys("^U 1 ^D ^F ^Y");
    EXPECT_EQ(current_text(), "a\xC3\xA9" "e\xE4\xB8\xAD\xCC\x81\xF0\x9F\x98\x80\xFFz\n");
}

TEST_F(Utf8Editing, TransposeSwapsWholeCharacters) {
    struct Case {
        std::string line;
        int32_t offset;
        std::string result;
        int32_t after;
    } cases[] = {
        {"a\xE4\xB8\xAD", 1, "\xE4\xB8\xAD" "a", 3},            // the dot stays between them
        {"a\xE4\xB8\xAD", 4, "\xE4\xB8\xAD" "a", 4},            // at the end: the last two
        {"\xC3\xA9\xF0\x9F\x98\x80x", 2, "\xF0\x9F\x98\x80\xC3\xA9x", 4},
        {"\xFF\xC3\xA9", 1, "\xC3\xA9\xFF", 2},                // an invalid byte moves whole
    };
    for (const Case& c : cases) {
        text(c.line, 1, c.offset);
        type_keys("^T");
        EXPECT_EQ(current_text(), c.result + "\n") << c.line;
        EXPECT_EQ(dot(), Pos(1, c.after)) << c.line;
        type_keys("^_");
        EXPECT_EQ(current_text(), c.line + "\n") << "undo " << c.line;
    }
}

TEST_F(Utf8Editing, OverwriteReplacesAWholeCharacter) {
    text("\xE4\xB8\xAD\xE6\x96\x87", 1, 0);
    type_keys("^XM\n\"over\"\nRET");
    type_keys("\"x\"");
    EXPECT_EQ(current_text(), "x\xE6\x96\x87\n");
    type_keys("\"\xCE\xB1\"");
    EXPECT_EQ(current_text(), "x\xCE\xB1\n");
}

TEST_F(Utf8Editing, NextLineKeepsTheGoalColumnInColumns) {
    text("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\nabcdef\n\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\n", 1, 6);
    type_keys("^N");
    EXPECT_EQ(dot(), Pos(2, 4));  // column 4
    type_keys("^N");
    EXPECT_EQ(dot(), Pos(3, 8));  // the fifth Greek letter
    type_keys("^F ^P ^P");
    EXPECT_EQ(dot(), Pos(1, 6));  // column 5 falls inside the third glyph: its start
}

TEST_F(Utf8Editing, WordsSpanCharactersOfSeveralBytes) {
    text("caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 end", 1, 0);
    type_keys("M-F");
    EXPECT_EQ(dot(), Pos(1, 6));
    type_keys("M-F");
    EXPECT_EQ(dot(), Pos(1, 13));
    type_keys("M-U");  // only ASCII letters change case
    EXPECT_EQ(current_text(), "caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 END\n");
}

TEST_F(Utf8Editing, BytesThatJoinIntoACharacterMoveNoPositionInside) {
    // A lead byte typed before a stray continuation byte makes one character: the
    // dot after the lead goes to its start.
    text("\x80\x80", 1, 0);
    type_keys("\\xC3");
    EXPECT_EQ(current_text(), "\xC3\x80\x80\n");
    EXPECT_EQ(dot(), Pos(1, 0));
    // Deleting what stood between a lead and a continuation byte joins them: the
    // other window's dot and mark there go to the character's start too.
    text("\xC3x\xA9", 1, 1);
    type_keys("^X2 ^F M-SPC ^XO ^D");
    EXPECT_EQ(current_text(), "\xC3\xA9\n");
    EXPECT_EQ(dot(), Pos(1, 0));
    for (Window* w = window_list(); w; w = w->next) {
        EXPECT_EQ(w->dot_offset, 0);
        if (w->mark_line[0]) {
            EXPECT_EQ(w->mark_offset[0], 0);
        }
    }
}

// Every position a view or buffer keeps: dots and marks.
template <typename F> void for_each_kept_position(F fn) {
    for (Screen* s = screen_state.screen_list; s; s = s->next)
        for (Window* w = s->first_window; w; w = w->next) {
            fn(w->dot_line, w->dot_offset, "dot");
            for (int i = 0; i < NUM_MARKS; ++i)
                if (w->mark_line[i]) fn(w->mark_line[i], w->mark_offset[i], "mark");
        }
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        if (b->dot_line) fn(b->dot_line, b->dot_offset, "saved dot");
        for (int i = 0; i < NUM_MARKS; ++i)
            if (b->mark_line[i]) fn(b->mark_line[i], b->mark_offset[i], "saved mark");
    }
}

TEST_F(Utf8Editing, RandomKeysNeverLeaveAPositionInsideACharacter) {
    const std::vector<std::string> keys = {
        "^F", "^B", "^N", "^P", "^A", "^E", "M-F", "M-B", "^D", "DEL", "^T", "^K", "^Y", "^O",
        "RET", "M-<", "M->", "^X^X", "M-SPC", "^W", "M-W", "M-U", "M-L", "M-C", "M-D", "M-^H",
        "^XO", "^U 3 ^D", "^U 2 DEL", "^U 5 ^F", "^U 4 ^B", "^_", "^X^O", "TAB", "^C", "^J",
        "M-Q", "^X^U", "^X^L", "^U 2 ^T", "^Q \\xC3", "^Q \\xA9", "^Q \\xE4", "^U 3 \\xA9",
        "\"a\"", "\" \"", "\"\xC3\xA9\"", "\"\xE4\xB8\xAD\"", "\"e\xCC\x81\"", "\"\xF0\x9F\x98\x80\"",
        "\\xE9", "\\x80", "\\xA9", "\\xC3", "\\xB8", "\\xAD", "\\xF0", "\\x9F",
    };
    const std::vector<std::string> pieces = {"a", "b ", "\xC3\xA9", "\xE4\xB8\xAD", "e\xCC\x81",
                                             "\xF0\x9F\x98\x80", "\xE9", "\x80", "\xC3", "\xB8\xAD", "\n"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        start({"--utf8"});
        std::mt19937 rng(seed);
        std::string original;
        for (int i = 0; i < 120; ++i) original += pieces[rng() % pieces.size()];
        set_current_text(original);
        discard_undo(text_state.current_buffer);
        type_keys("^X2");
        for (int step = 0; step < 400; ++step) {
            const std::string& k = keys[rng() % keys.size()];
            type_keys(k);
            for_each_kept_position([&](const Line* line, int32_t offset, const char* what) {
                ASSERT_TRUE(offset >= 0 && offset <= line->used) << what;
                ASSERT_TRUE(char_boundary(line->view(), static_cast<size_t>(offset), true))
                    << what << " inside a character after " << k << " (seed " << seed << ", step " << step << ")";
            });
            if (HasFatalFailure()) return;
        }
        Buffer* b = text_state.current_buffer;
        while (b->undo_list) ASSERT_EQ(undo_one(), TRUE) << "seed " << seed;
        std::string expected = original;
        if (!expected.empty() && expected.back() != '\n') expected += '\n';
        ASSERT_EQ(current_text(), expected) << "seed " << seed;
    }
}

}  // namespace
