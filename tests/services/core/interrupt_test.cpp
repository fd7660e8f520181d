// Long counted work stops at the abort key typed meanwhile, even behind other keys,
// which it drops; type-ahead without it is kept in order.
#include <string>

#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "display/window.h"

namespace {

class Interrupt : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Keys of the script not yet read count as typed ahead.
        terminal().type_ahead = [] { return memory_terminal.script_pos < memory_terminal.script.size(); };
    }
};

int lines_of(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(Interrupt, AbortKeyStopsCountedNewlines) {
    type_keys("^U 5 0 0 0 0 ^M ^G x");
    std::string text = current_text();
    EXPECT_EQ(lines_of(text), INTERRUPT_STEPS);  // INTERRUPT_STEPS - 1 breaks, then the last line
    EXPECT_EQ(text.substr(text.size() - 2), "x\n");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
}

// ^U 999999999 x would take a gigabyte and seconds: the abort key stops it soon, with
// what was inserted kept whole and taken back by one undo.
TEST_F(Interrupt, AbortKeyStopsACountedInsertion) {
    struct Case {
        const char* where;
        const char* text;  // "|" marks the dot
    };
    const Case cases[] = {
        {"end of the buffer", "|"},
        {"end of a line", "ab|\ncd"},
        {"inside a line", "a|b\ncd"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        size_t dot = text.find('|');
        text.erase(dot, 1);
        set_current_text(text);
        Window* w = window_state.current_window;
        w->dot_offset = static_cast<int32_t>(dot);
        std::string before = current_text();
        type_keys("^U 9 9 9 9 9 9 9 9 9 x ^G");
        long inserted = w->dot_offset - static_cast<long>(dot);
        EXPECT_GT(inserted, 0) << c.where;
        EXPECT_LT(inserted, 10000000) << c.where;
        std::string after = before.empty() ? "\n" : before;  // typing at the end makes a line
        after.insert(dot, std::string(static_cast<size_t>(inserted), 'x'));
        EXPECT_EQ(current_text(), after) << c.where;
        EXPECT_EQ(message_line(), "[Aborted]") << c.where;
        type_keys("^_");
        EXPECT_EQ(current_text(), before) << c.where;
    }
}

TEST_F(Interrupt, AbortKeyStopsACountedYank) {
    set_current_text("");
    kill_next();
    ASSERT_EQ(kill_insert(false, 'a'), TRUE);
    ASSERT_EQ(kill_insert(false, 'b'), TRUE);
    type_keys("^U 9 9 9 9 9 9 9 9 9 ^Y ^G");
    std::string copies;
    for (int i = 0; i < INTERRUPT_STEPS - 1; ++i) copies += "ab";
    EXPECT_EQ(current_text(), copies + "\n");
    EXPECT_EQ(message_line(), "[Aborted]");
    type_keys("^_");
    EXPECT_EQ(current_text(), "");
}

TEST_F(Interrupt, OtherTypeAheadIsKeptInOrder) {
    type_keys("^U 3 0 0 0 ^M y z");
    std::string text = current_text();
    EXPECT_EQ(lines_of(text), 3001);
    EXPECT_EQ(text.substr(text.size() - 3), "yz\n");
}

// The abort key is found behind other keys typed during the work, which it drops;
// keys typed after it are read as usual.
TEST_F(Interrupt, AbortKeyBehindTypeAheadStillStops) {
    const char* cases[] = {"^U 1 0 0 0 0 0 x y ^G z", "^U 1 0 0 0 0 0 x y ^M ^X = ^G z",
                           "^U 1 0 0 0 0 0 x M-< ^G z"};
    for (const char* keys : cases) {
        set_current_text("");
        type_keys(keys);
        std::string text = current_text();
        EXPECT_LT(text.size(), 100000u) << keys;  // stopped, not run to its end
        ASSERT_GE(text.size(), 3u) << keys;
        EXPECT_EQ(text.substr(text.size() - 3), "xz\n") << keys;
        EXPECT_EQ(text.find_first_not_of("x"), text.size() - 2) << keys;
    }
}

// A byte of the abort key inside a paste typed meanwhile is text, not the abort key.
TEST_F(Interrupt, AbortByteInsideATypedAheadPasteIsText) {
    const std::string begin("\0\x08(", 3), end("\0\x08)", 3);
    set_current_text("");
    type_bytes("\x15" "100000" "x" + begin + "a\x07" "b" + end);
    EXPECT_EQ(current_text(), std::string(100000, 'x') + "a\x07" "b\n");
}

TEST_F(Interrupt, AbortKeyStopsAMacroPlayedManyTimes) {
    type_keys("^X ( a ^X ) ^U 9 9 9 9 9 9 9 9 9 ^X E ^G");
    EXPECT_EQ(current_text(), "aa\n");
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    type_keys("b");
    EXPECT_EQ(current_text(), "aab\n");
}

TEST_F(Interrupt, KeyTypedDuringPlaybackComesAfterIt) {
    type_keys("^X ( a ^X ) ^U 3 ^X E z");
    EXPECT_EQ(current_text(), "aaaaz\n");
    EXPECT_TRUE(core_state.key_queue.empty());
}

}  // namespace
