/*
 * Checks the mapping between key codes with flag bits and plain characters in both directions,
 * then which of the two echo switches governs which kind of output.
 */
#include <gtest/gtest.h>

#include "ground/keys.h"
#include "ground/message.h"
#include "services/prompts/prompt.h"
#include "support/editor_fixture.h"

// A control key is its character with bit 0x40 flipped: 'G' is 0x47 and gives 7, '?' is 0x3F and
// gives 127. Blank does not fit that rule and gives 0. KEY_SPEC is dropped, while the meta, alt
// and ctlx flags stay.
TEST(KeyToChar, TurnsControlCodesIntoCharactersAndKeepsOtherFlags) {
    struct Case {
        int code, expected;
    };
    const Case cases[] = {
        {KEY_CTRL | ' ', 0},
        {KEY_CTRL | 'G', 7},
        {KEY_CTRL | 'M', 13},
        {KEY_CTRL | '[', 27},
        {KEY_CTRL | '?', 127},
        {'a', 'a'},
        {0xE9, 0xE9},
        {KEY_SPEC | 'B', 'B'},
        {KEY_META | 'X', KEY_META | 'X'},
        {KEY_CTLX | KEY_CTRL | 'C', KEY_CTLX | 3},
        {KEY_ALT | 'q', KEY_ALT | 'q'},
    };
    for (const Case& c : cases) EXPECT_EQ(key_to_char(c.code), c.expected) << key_name(c.code);
}

TEST(CharToKey, GivesControlKeysForControlCharacters) {
    EXPECT_EQ(char_to_key(0), KEY_CTRL | ' ');
    EXPECT_EQ(char_to_key(7), KEY_CTRL | 'G');
    EXPECT_EQ(char_to_key(13), KEY_CTRL | 'M');
    EXPECT_EQ(char_to_key(127), KEY_CTRL | '?');
    EXPECT_EQ(char_to_key(' '), ' ');
    EXPECT_EQ(char_to_key(200), 200);
}

// Only this direction can be exact for every value, because key_to_char loses KEY_SPEC.
TEST(CharToKey, RoundTripsEveryByte) {
    for (int c = 0; c < 256; ++c) EXPECT_EQ(key_to_char(char_to_key(c)), c) << c;
}

class EchoTest : public EditorFixture {};

TEST_F(EchoTest, InputEchoFollowsDisinpAndCommandEchoFollowsDiscmd) {
    // The final comparison covers the whole line, so it has to start empty.
    force_erase_message();
    echo_input("ab");
    message_state.disinp = false;
    echo_input("cd");
    echo_command("ef");
    message_state.discmd = false;
    echo_command("gh");
    message_state.disinp = true;
    echo_input("ij");
    EXPECT_EQ(message_line(), "abefij");
}
