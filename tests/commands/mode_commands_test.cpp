/*
 * Types mode names at the prompts that add or delete a mode and checks where each one lands. ^XM
 * and ^X^M work on the current buffer, M-M and M-^M on the global modes. Colour names are accepted
 * at the same prompts but go to the window or, for the global commands, to the terminal state.
 */
#include <string>

#include "commands/editing_commands.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "support/editor_fixture.h"

namespace {

using ModeCommands = EditorFixture;

int buffer_modes() { return text_state.current_buffer->modes; }

TEST_F(ModeCommands, OverAndRepExcludeEachOther) {
    type_keys("^XM\n\"over\"\nRET");
    EXPECT_EQ(buffer_modes() & (MD_OVER | MD_REP), MD_OVER);
    type_keys("^XM\n\"rep\"\nRET");
    EXPECT_EQ(buffer_modes() & (MD_OVER | MD_REP), MD_REP);
    // Adding one of the pair has to clear the other, in both directions. The changing case of the
    // names shows that it does not matter for modes.
    type_keys("^XM\n\"Over\"\nRET");
    EXPECT_EQ(buffer_modes() & (MD_OVER | MD_REP), MD_OVER);
    type_keys("^X^M\n\"OVER\"\nRET");
    EXPECT_EQ(buffer_modes() & (MD_OVER | MD_REP), 0);
    EXPECT_EQ(message_line(), "");
}

TEST_F(ModeCommands, EveryModeNameWorks) {
    const struct {
        const char* name;
        int bit;
    } modes[] = {{"wrap", MD_WRAP},   {"cmode", MD_CMODE}, {"spell", MD_SPELL}, {"exact", MD_EXACT},
                 {"view", MD_VIEW},   {"magic", MD_MAGIC}, {"crypt", MD_CRYPT}, {"asave", MD_ASAVE},
                 {"abbrev", MD_ABBREV}};
    for (const auto& m : modes) {
        std::string name = m.name;
        type_keys("^XM\n\"" + name + "\"\nRET");
        // The whole mode word is compared, not one bit, so a name that also touched another mode
        // would fail. Each round must end at 0 for the next to hold.
        EXPECT_EQ(buffer_modes(), m.bit) << name;
        type_keys("^X^M\n\"" + name + "\"\nRET");
        EXPECT_EQ(buffer_modes(), 0) << name;
    }
}

TEST_F(ModeCommands, GlobalModesGoToGmode) {
    type_keys("M-M\n\"wrap\"\nRET M-M\n\"exact\"\nRET");
    EXPECT_EQ(text_state.gmode & (MD_WRAP | MD_EXACT), MD_WRAP | MD_EXACT);
    EXPECT_EQ(buffer_modes() & (MD_WRAP | MD_EXACT), 0);
    // Deleting one global mode must leave the other in place.
    type_keys("M-^M\n\"WRAP\"\nRET");
    EXPECT_EQ(text_state.gmode & (MD_WRAP | MD_EXACT), MD_EXACT);
}

TEST_F(ModeCommands, ColourNamesSetWindowColours) {
    Window* w = window_state.current_window;
    // For colours the case does matter: "Red" with a capital sets the foreground, "lcyan" in small
    // letters the background.
    type_keys("^XM\n\"Red\"\nRET");
    EXPECT_EQ(w->foreground, 1);
    type_keys("^XM\n\"lcyan\"\nRET");
    EXPECT_EQ(w->background, 14);
    EXPECT_EQ(w->foreground, 1);
    type_keys("^X^M\n\"Gray\"\nRET");  // deleting a colour sets it as well
    EXPECT_EQ(w->foreground, 8);
}

TEST_F(ModeCommands, GlobalColoursGoToTheTerminalState) {
    type_keys("M-M\n\"Blue\"\nRET M-M\n\"grey\"\nRET");
    EXPECT_EQ(terminal_state.global_foreground, 4);
    EXPECT_EQ(terminal_state.global_background, 7);
}

TEST_F(ModeCommands, UnknownNamesAreRejected) {
    const int before = buffer_modes();
    // A name has to match in full: neither an added letter nor a trailing blank is forgiven.
    for (const char* keys : {"^XM\n\"bogus\"\nRET", "M-M\n\"wrapx\"\nRET", "^XM\n\"red \"\nRET"}) {
        type_keys(keys);
        EXPECT_EQ(message_line(), "No such mode!") << keys;
    }
    EXPECT_EQ(buffer_modes(), before);
    type_keys("^XM\n\"wr\"\n^G");  // an aborted prompt changes nothing
    EXPECT_EQ(buffer_modes(), before);
}

TEST(ColourNames, SixteenInIndexOrder) {
    EXPECT_STREQ(colour_names[0], "BLACK");
    // The index is the colour number, so the two spellings are different colours: GREY is 7 and
    // GRAY is 8.
    EXPECT_STREQ(colour_names[7], "GREY");
    EXPECT_STREQ(colour_names[8], "GRAY");
    EXPECT_STREQ(colour_names[15], "WHITE");
}

}  // namespace
