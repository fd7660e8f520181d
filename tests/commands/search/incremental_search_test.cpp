// Incremental search limits and the keys that leave it.
#include <gtest/gtest.h>

#include "ground/keys.h"
#include "ground/message.h"
#include "services/prompts/prompt.h"
#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"

namespace {

class Isearch : public EditorFixture {};

TEST_F(Isearch, AnotherTerminatorMakesEscapeACommandKey) {
    set_current_text("abc abc\n");
    prompt_state.isterm = KEY_CTRL | 'T';
    type_keys("^XS\n\"b\"\nESC >");  // M-> goes to the end of the buffer
    EXPECT_EQ(text_with_dot(), "abc abc\n|");
    prompt_state.isterm = KEY_CTRL | '[';
}

TEST_F(Isearch, QuotedLineFeedIsSearchedFor) {
    set_current_text("ab\n");
    dot_to(1, 1);
    ASSERT_EQ(insert_chars(1, '\n'), TRUE);  // a line-feed byte inside the line
    dot_to(1, 0);
    type_keys("^XS ^Q ^J b ESC");
    EXPECT_EQ(text_with_dot(), "a\nb|\n");
    EXPECT_EQ(search_pattern(), "\nb");
}

TEST_F(Isearch, TooLongStringFailsAndRestoresTheOldOne) {
    set_current_text(std::string(200, 'a') + "\n");
    set_search_pattern("old");
    type_keys("^XS\n\"" + std::string(128, 'a') + "\"");
    EXPECT_EQ(message_line(), "[search failed]");
    EXPECT_EQ(search_pattern(), "old");
}

TEST_F(Isearch, FullKeyRecordEndsTheSearchAsAccepted) {
    set_current_text("abc\n");
    // A string that fails, then repeats: 2 + 253 keys fill the record.
    std::string keys = "^XS\n\"zz\"\n";
    for (int i = 0; i < 253; ++i) keys += "^S\n";
    keys += "\"x\"\n";  // typed after the search ended: inserted
    type_keys(keys);
    EXPECT_EQ(text_with_dot(), "x|abc\n");
    EXPECT_EQ(search_pattern(), "zz");
}

TEST_F(Isearch, KeyThatEndsTheSearchRunsOnceAndInItsPlace) {
    set_current_text("abcd abcd\n");
    // Recorded: isearch for b, left with ^F, then x; played back once more.
    type_keys("^X ( ^XS b ^F x ^X ) ^XE");
    EXPECT_EQ(text_with_dot(), "abcxd abcx|d\n");
}

}  // namespace
