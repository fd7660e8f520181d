// Long counted work stops at the abort key typed meanwhile; other type-ahead is kept.
#include <string>

#include "core/command_core.h"
#include "core/key_input.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/message.h"
#include "support/editor_fixture.h"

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

TEST_F(Interrupt, OtherTypeAheadIsKeptInOrder) {
    type_keys("^U 3 0 0 0 ^M y z");
    std::string text = current_text();
    EXPECT_EQ(lines_of(text), 3001);
    EXPECT_EQ(text.substr(text.size() - 3), "yz\n");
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
    EXPECT_EQ(core_state.held_key, -1);
}

}  // namespace
