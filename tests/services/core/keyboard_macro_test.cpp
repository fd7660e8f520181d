#include <string>

#include "services/core/command_core.h"
#include "ground/keys.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using KeyboardMacro = EditorFixture;

TEST_F(KeyboardMacro, RecordAndReplay) {
    type_keys("^X ( a b ^X )");
    EXPECT_EQ(message_line(), "[End macro]");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    type_keys("^X E");
    EXPECT_EQ(current_text(), "abab\n");
    type_keys("^U 3 ^X E");  // the end-macro keys replay too and do nothing
    EXPECT_EQ(current_text(), "ababababab\n");
    type_keys("ESC 0 ^X E");
    EXPECT_EQ(current_text(), "ababababab\n");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
}

TEST_F(KeyboardMacro, EventsReplayWholeAndEmptyMacroStops) {
    type_keys("^X ) ");
    EXPECT_EQ(message_line(), "%Macro not active");
    type_keys("^X E x");  // an empty macro plays nothing
    EXPECT_EQ(current_text(), "x\n");
    type_keys("^X ( FNB y ^X )");  // an extended key: recorded as its raw values
    type_keys("^X E");
    EXPECT_EQ(current_text(), "yyx\n");
}

TEST_F(KeyboardMacro, AlreadyActive) {
    type_keys("^X ( ^X E");
    EXPECT_EQ(message_line(), "%Macro already active");
    type_keys("^X (");
    EXPECT_EQ(message_line(), "%Macro already active");
    type_keys("^G");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
}

TEST_F(KeyboardMacro, FullStoreStopsWithABell) {
    type_keys("^X (");
    int beeps = memory_terminal.beeps;
    type_bytes(std::string(5000, 'a'));
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    EXPECT_EQ(core_state.macro_end, MACRO_SLOTS - 1);
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
    type_keys("^X )");
    EXPECT_EQ(message_line(), "%Macro not active");
    type_keys("^X E");
    EXPECT_EQ(current_text(), std::string(5000 + MACRO_SLOTS - 1, 'a') + "\n");
}

TEST_F(KeyboardMacro, FullStoreDropsAnUnfinishedExtendedKey) {
    type_keys("^X (");
    // 4093 plain values, then FNB (0, 8, "B") of which only two values fit.
    type_bytes(std::string(MACRO_SLOTS - 3, 'a') + key_code_to_bytes(KEY_SPEC | 'B') + "q");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    EXPECT_EQ(core_state.macro_end, MACRO_SLOTS - 3);
    set_current_text("");
    type_keys("^X E");
    EXPECT_EQ(current_text(), std::string(MACRO_SLOTS - 3, 'a') + "\n");
}

TEST_F(KeyboardMacro, FullStoreDropsAnUnfinishedPaste) {
    type_keys("^X (");
    // 4090 plain values, then a paste whose end event does not fit.
    std::string paste = key_code_to_bytes(KEY_SPEC | '(') + "pasted" + key_code_to_bytes(KEY_SPEC | ')');
    type_bytes(std::string(MACRO_SLOTS - 6, 'a') + paste + "q");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    EXPECT_EQ(core_state.macro_end, MACRO_SLOTS - 6);
    set_current_text("");
    type_keys("^X E");
    EXPECT_EQ(current_text(), std::string(MACRO_SLOTS - 6, 'a') + "\n");
}

// The abort key stops the playback of a long paste: what was pasted so far goes in,
// and the rest of the paste is not waited for from the keyboard.
TEST_F(KeyboardMacro, AbortKeyInsideAPlayedPasteEndsIt) {
    std::string paste = key_code_to_bytes(KEY_SPEC | '(') + std::string(3000, 'p') + key_code_to_bytes(KEY_SPEC | ')');
    type_bytes(key_code_to_bytes(KEY_CTLX | '(') + paste + key_code_to_bytes(KEY_CTLX | ')'));
    ASSERT_EQ(core_state.macro_end, 3008);  // the paste and the keys of end-macro
    set_current_text("");
    // ^G is typed while the macro plays.
    bool (*type_ahead)() = terminal().type_ahead;
    terminal().type_ahead = [] { return memory_terminal.script_pos < memory_terminal.script.size(); };
    type_bytes(key_code_to_bytes(KEY_CTLX | 'E') + "\x07");
    terminal().type_ahead = type_ahead;
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    EXPECT_EQ(message_line(), "[Aborted]");
    std::string text = current_text();
    EXPECT_GT(text.size(), 1u);
    EXPECT_LT(text.size(), 3001u);
    EXPECT_EQ(text.find_first_not_of("p\n"), std::string::npos);
}

TEST_F(KeyboardMacro, FullStoreDropsAnUnfinishedCharacter) {
    start({"--utf8"});
    type_keys("^X (");
    // 4093 plain values, then "中" (three bytes) of which only two fit.
    type_bytes(std::string(MACRO_SLOTS - 3, 'a') + "\xE4\xB8\xAD" "q");
    EXPECT_EQ(core_state.macro_mode, MACRO_STOP);
    EXPECT_EQ(core_state.macro_end, MACRO_SLOTS - 3);
    set_current_text("");
    type_keys("^X E");
    EXPECT_EQ(current_text(), std::string(MACRO_SLOTS - 3, 'a') + "\n");
}

}  // namespace
