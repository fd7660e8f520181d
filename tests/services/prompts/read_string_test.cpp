/*
 * Tests the free-text prompt and the yes/no question through scripted keys. For text prompts the
 * status and the reply are separate results: the status tells an entered text, an empty one and an
 * abort apart, and the reply string is passed in and may be left untouched. The message line is
 * checked as well, because echo and storage follow different rules. With an active command line,
 * text prompts take its arguments in order, while the yes/no question still reads a key.
 */
#include <gtest/gtest.h>

#include <string>

#include "ground/keys.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"

namespace {

class StringPromptTest : public EditorFixture {
protected:
    // The message line while the prompt still waits for keys.
    std::string shown_while_typing(std::string_view keys, int size = 80) {
        // Clears what an earlier call left. With discmd off the prompt does not write over the
        // line, so old text would show through.
        force_erase_message();
        feed_keys(keys);
        std::string reply;
        EXPECT_THROW(prompt_string("Text", reply, size), SessionEnd);
        return message_line();
    }
};

// RET on an empty reply gives FALSE, while ^K drops the text and ends at once with TRUE. The size
// includes one place beyond the text: 5 keeps "abcd", and 1 keeps nothing. A quoted function key
// is stored as its name and can be cut within it, so size 3 leaves "FN".
TEST_F(StringPromptTest, EditingKeysGiveTheStatusAndReply) {
    struct Case {
        const char* keys;
        int size;
        int status;
        std::string reply;
    };
    const Case cases[] = {
        {"'abc' RET", 80, TRUE, "abc"},
        {"RET", 80, FALSE, ""},
        {"^Q RET RET", 80, TRUE, "\r"},
        {"^Q ^G RET", 80, TRUE, "\x07"},
        {"'a' ^Q ^Q RET", 80, TRUE, "a\x11"},
        {"ESC 'x' RET", 80, TRUE, "\x1bx"},
        {"'ab' ^K", 80, TRUE, ""},
        {"'abc' DEL RET", 80, TRUE, "ab"},
        {"'abc' ^H RET", 80, TRUE, "ab"},
        {"DEL DEL 'a' RET", 80, TRUE, "a"},
        {"'abc' ^U 'xy' RET", 80, TRUE, "xy"},
        {"'ab' ^U RET", 80, FALSE, ""},
        {"FNN 'a' FNP RET", 80, TRUE, "a"},
        {"^Q FNN RET", 80, TRUE, "FNN"},
        {"'abcdefg' RET", 5, TRUE, "abcd"},
        {"'abcd' DEL 'ef' RET", 5, TRUE, "abce"},
        {"'abc' RET", 1, FALSE, ""},
        {"^Q FNN RET", 3, TRUE, "FN"},
    };
    for (const Case& c : cases) {
        feed_keys(c.keys);
        // Starts with other text to show that an empty reply replaces it even when the status is
        // FALSE.
        std::string reply = "old";
        EXPECT_EQ(prompt_string("Text", reply, c.size), c.status) << c.keys;
        EXPECT_EQ(reply, c.reply) << c.keys;
        EXPECT_TRUE(keys_used_up()) << c.keys;
    }
}

// A paste is text in a reply: its keys do not end, abort or edit it, and its line
// ends are line breaks.
TEST_F(StringPromptTest, PastedTextGoesIntoTheReply) {
    // The pasted carriage return and line feed count as one line break, stored as "\r". Codes 07
    // and 7F, which would abort or delete if typed, are stored as they are.
    feed_keys("'a' FN( 'p q' \\x0D \\x0A 'r' \\x07 \\x7F FN) RET");
    std::string reply;
    EXPECT_EQ(prompt_string("Text", reply, 80), TRUE);
    EXPECT_EQ(reply, "ap q\rr\x07\x7F");
    feed_keys("FN( 'abcdef' FN) RET");
    // A paste obeys the size too: 4 leaves room for three characters.
    EXPECT_EQ(prompt_string("Text", reply, 4), TRUE);
    EXPECT_EQ(reply, "abc");
    // A name prompt takes the first line of a paste, without control characters.
    feed_keys("FN( 'my file.txt' \\x0D 'more' FN) RET");
    EXPECT_EQ(prompt_name("Name", std::nullopt, NAME_FILE, 128), "my file.txt");
}

// One stored character may take several columns: a carriage return shows as "<NL>". DEL and ^U
// must remove all of them, or pieces would remain before the next typed letter.
TEST_F(StringPromptTest, EchoShowsControlCharactersAndErasesThemWhole) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"'ab'", "Textab"},
        {"'a' ^Q RET 'b'", "Texta<NL>b"},
        {"'a' ^Q ^A 'b'", "Texta^Ab"},
        {"'a' ^Q RET DEL 'b'", "Textab"},
        {"'a' ^Q ^A DEL 'b'", "Textab"},
        {"'a' ^Q RET ^Q ^B ^U 'c'", "Textc"},
        {"'abcdefg'", "Textabcd"},
    };
    for (const Case& c : cases) {
        // Only this row tests the size limit: the letters that no longer fit are not echoed
        // either, leaving "abcd".
        int size = std::string_view(c.keys) == "'abcdefg'" ? 5 : 80;
        EXPECT_EQ(shown_while_typing(c.keys, size), c.shown) << c.keys;
    }
}

TEST_F(StringPromptTest, TerminatorEndsAndClearsTheMessageLine) {
    feed_keys("'a' RET 'b' ESC");
    std::string reply;
    // The terminator here is prompt_state.sterm, which ESC matches, so RET is ordinary text and
    // goes into the reply as "\r".
    EXPECT_EQ(prompt_string_until("Search: ", reply, 80, prompt_state.sterm), TRUE);
    EXPECT_EQ(reply, "a\rb");
    EXPECT_EQ(message_line(), "");
}

TEST_F(StringPromptTest, AbortKeepsTheReplyBeepsAndSaysAborted) {
    int beeps = memory_terminal.beeps;
    feed_keys("'abc' ^G");
    // An abort leaves the caller's string alone, unlike an empty reply, which clears it.
    std::string reply = "previous";
    EXPECT_EQ(prompt_string("Text: ", reply, 80), ABORT);
    EXPECT_EQ(reply, "previous");
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_GT(memory_terminal.beeps, beeps);
}

TEST_F(StringPromptTest, QuotedAbortKeyIsStored) {
    // ^Q takes the first ^G as text, so it is the second that aborts.
    feed_keys("^Q ^G ^G");
    std::string reply;
    EXPECT_EQ(prompt_string("Text: ", reply, 80), ABORT);
    feed_keys("^Q ^G RET");
    EXPECT_EQ(prompt_string("Text: ", reply, 80), TRUE);
    EXPECT_EQ(reply, "\x07");
}

TEST_F(StringPromptTest, WithoutDisinpTypingIsStoredButNotShown) {
    message_state.disinp = false;
    EXPECT_EQ(shown_while_typing("'secret'"), "Text");
    feed_keys("'secret' RET");
    std::string reply;
    EXPECT_EQ(prompt_string("Text", reply, 80), TRUE);
    EXPECT_EQ(reply, "secret");
}

TEST_F(StringPromptTest, WithoutDiscmdThePromptIsNotWrittenButTypingIs) {
    message_state.discmd = false;
    EXPECT_EQ(shown_while_typing("'ab'"), "ab");
    message_state.discmd = true;
    write_message("[Some message]");
    message_state.discmd = false;
    // Called directly because shown_while_typing would erase the message first. Typing starts at
    // the left edge, so "xy" covers "[S" and the rest of the old message stays.
    feed_keys("'xy'");
    std::string reply;
    EXPECT_THROW(prompt_string("Text", reply, 80), SessionEnd);
    EXPECT_EQ(message_line(), "xyome message]");
}

TEST_F(StringPromptTest, CommandLineSuppliesTheArgumentWithoutReadingKeys) {
    macro_state.cmdline_active = true;
    macro_state.arguments = {"hello", "", "truncated"};
    feed_keys("");
    std::string reply = "old";
    EXPECT_EQ(prompt_string("Text: ", reply, 80), TRUE);
    EXPECT_EQ(reply, "hello");
    // An empty argument counts as given and answers TRUE, whereas an empty typed reply answers
    // FALSE.
    EXPECT_EQ(prompt_string("Text: ", reply, 80), TRUE);
    EXPECT_EQ(reply, "");
    // Arguments are cut by the same size rule as typing: 4 keeps three characters.
    EXPECT_EQ(prompt_string_until(std::nullopt, reply, 4, prompt_state.sterm), TRUE);
    EXPECT_EQ(reply, "tru");
    reply = "kept";
    // With the arguments used up the status is FALSE and the reply keeps its old text.
    EXPECT_EQ(prompt_string("Text: ", reply, 80), FALSE);
    EXPECT_EQ(reply, "kept");
}

class YesNoTest : public EditorFixture {};

// The question takes one whole key, prefix included: ESC or ^X followed by "y" is a single key
// other than "y" and so means no. The check that all keys were read proves the "y" was not left
// for the next prompt. ^G answers ABORT and leaves the question on the line.
TEST_F(YesNoTest, AnswersByKey) {
    struct Case {
        const char* keys;
        int answer;
    };
    const Case cases[] = {
        {"'y'", TRUE},   {"'Y'", TRUE},  {"'n'", FALSE}, {"'N'", FALSE},
        {"'x'", FALSE},  {"RET", FALSE},   {"ESC 'y'", FALSE},
        {"^X 'y'", FALSE}, {"FNN", FALSE}, {"^G", ABORT},
    };
    for (const Case& c : cases) {
        feed_keys(c.keys);
        EXPECT_EQ(prompt_yes_no("Discard changes"), c.answer) << c.keys;
        EXPECT_TRUE(keys_used_up()) << c.keys;
        EXPECT_EQ(message_line(), "Discard changes [y/n]?") << c.keys;
    }
}

TEST_F(YesNoTest, AsksTheUserEvenUnderACommandLine) {
    macro_state.cmdline_active = true;
    macro_state.arguments = {"n"};
    feed_keys("'y'");
    EXPECT_EQ(prompt_yes_no("Leave anyway"), TRUE);
    // The argument must still be there, since the question does not take it.
    EXPECT_EQ(macro_state.arguments.size(), 1u);
}

}  // namespace
