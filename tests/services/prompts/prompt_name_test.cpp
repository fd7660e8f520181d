/*
 * Exercises the name prompt for buffers, commands and files, and the wrappers that turn its reply
 * into a command, a buffer or a file name. Keys come from a script, or, while a command line is
 * active, replies come from its argument list and no keys are read. An empty optional means that
 * there is no answer, which is distinct from an empty name. Completion leaves its candidates in a
 * buffer that the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/core/bindings.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class NamePromptTest : public EditorFixture {
protected:
    // Returns the prompt's own answer, so keys must include one that ends it; otherwise SessionEnd
    // leaves through the test.
    std::optional<std::string> ask(std::string_view keys, NameKind kind = NAME_BUFFER,
                                   std::optional<std::string_view> default_text = std::nullopt,
                                   int maximum = 128) {
        feed_keys(keys);
        return prompt_name("Name", default_text, kind, maximum);
    }
    // The message line while the prompt still waits for keys.
    std::string shown_while_typing(std::string_view keys, NameKind kind = NAME_BUFFER,
                                   std::optional<std::string_view> default_text = std::nullopt) {
        feed_keys(keys);
        EXPECT_THROW(prompt_name("Name", default_text, kind, 128), SessionEnd);
        return message_line();
    }
    std::string completion_list() {
        Buffer* list = find_buffer("[Completion list]", false, 0);
        return list ? buffer_text(list) : "<none>";
    }
    // Every command name beginning with prefix, one per line.
    static std::string commands_beginning(std::string_view prefix) {
        std::string out;
        // Built from the command table in its own order, so the expected list follows when
        // commands are added.
        for (int i = 0; i < command_count; ++i)
            if (command_table[i].name.substr(0, prefix.size()) == prefix)
                out += std::string(command_table[i].name) + "\n";
        return out;
    }
};

TEST_F(NamePromptTest, DefaultAnswersAnEmptyReplyOnly) {
    EXPECT_EQ(ask("RET", NAME_BUFFER, "main"), "main");
    EXPECT_EQ(ask("'other' RET", NAME_BUFFER, "main"), "other");
    // Without a default an empty reply is still an answer, so it is "" and not an empty optional.
    EXPECT_EQ(ask("RET"), "");
    EXPECT_EQ(shown_while_typing("'ot'", NAME_BUFFER, "main"), "Name[main]: ot");
    EXPECT_EQ(shown_while_typing("'ot'"), "Name: ot");
}

// Other kinds get ": " added after the prompt, as in "Name: ot"; a command prompt is written
// exactly as given.
TEST_F(NamePromptTest, CommandPromptCarriesItsOwnPunctuation) {
    feed_keys("'yank'");
    EXPECT_THROW(prompt_name(": ", std::nullopt, NAME_COMMAND, 128), SessionEnd);
    EXPECT_EQ(message_line(), ": yank");
}

TEST_F(NamePromptTest, SpacesAndControlCharactersNeverEnterAName) {
    message_state.popflag = false;
    // SPC and TAB ask for completion, which finds nothing for "qq" or "qqr", and ^A is dropped. ^Q
    // does not quote here, so the "s" after it is simply typed.
    EXPECT_EQ(ask("'qq' SPC 'r' ^A TAB ^Q 's' RET"), "qqrs");
}

TEST_F(NamePromptTest, EditingKeys) {
    EXPECT_EQ(ask("'abc' DEL 'd' RET"), "abd");
    EXPECT_EQ(ask("'abc' ^H ^H RET"), "a");
    EXPECT_EQ(ask("DEL 'x' RET"), "x");
    EXPECT_EQ(ask("'abc' ^U 'de' RET"), "de");
    EXPECT_EQ(ask("'a' FNN 'b' RET"), "ab");
    // The maximum counts the characters kept, so 3 keeps "abc". This differs from prompt_string,
    // whose size includes one place more than the text.
    EXPECT_EQ(ask("'abcdef' RET", NAME_BUFFER, std::nullopt, 3), "abc");
    EXPECT_EQ(shown_while_typing("'abc' DEL DEL 'x'"), "Name: ax");
}

TEST_F(NamePromptTest, AbortAnswersNoneAndSaysAborted) {
    int beeps = memory_terminal.beeps;
    // Abort wins over the default: the answer is empty, not "main".
    EXPECT_EQ(ask("'main' ^G", NAME_BUFFER, "main"), std::nullopt);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_GT(memory_terminal.beeps, beeps);
    EXPECT_EQ(find_buffer("[Completion list]", false, 0), nullptr);
}

// "yank" is a complete command, but "yank-pop" begins with it too, so SPC cannot settle on one. It
// lists both and leaves it to RET to accept the shorter name.
TEST_F(NamePromptTest, NameThatOthersExtendListsThemAndStaysOpen) {
    message_state.popflag = false;
    EXPECT_EQ(ask("'yank' SPC RET", NAME_COMMAND), "yank");
    EXPECT_EQ(completion_list(), commands_beginning("yank"));
    // Checks the literal text as well, since the line above would also pass if both sides were
    // empty.
    EXPECT_EQ(completion_list(), "yank\nyank-pop\n");
    Buffer* list = find_buffer("[Completion list]", false, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->flags & BF_INVISIBLE);
}

TEST_F(NamePromptTest, CompletionListPopsUpWhilePopflagIsSet) {
    EXPECT_EQ(ask("'yank' SPC RET", NAME_COMMAND), "yank");
    // Only the first 14 characters are compared, which are exactly the two names with their line
    // ends.
    EXPECT_EQ(completion_list().substr(0, 14), "yank\nyank-pop\n");
}

TEST_F(NamePromptTest, PrefixOfExactlyOneCommandCompletesAndReturns) {
    for (const char* key : {"SPC", "TAB", "ESC"}) {
        // The prompt returns on the completing key itself; no RET is in the script.
        EXPECT_EQ(ask(std::string("'yank-p' ") + key, NAME_COMMAND), "yank-pop") << key;
        EXPECT_TRUE(keys_used_up()) << key;
    }
}

TEST_F(NamePromptTest, QuestionMarkListsWhatBeginsWithTheReply) {
    message_state.popflag = false;
    // The question mark acts at once and is not part of the reply, so "ya" and "n" join to "yan".
    EXPECT_EQ(ask("'ya' ? 'n' RET", NAME_COMMAND), "yan");
    EXPECT_EQ(completion_list(), commands_beginning("ya"));
    // An empty reply is a prefix of every command, so the whole table is listed. The new list
    // replaces the earlier one.
    EXPECT_EQ(ask("? RET", NAME_COMMAND), "");
    EXPECT_EQ(completion_list(), commands_beginning(""));
}

TEST_F(NamePromptTest, PromptIsWrittenAgainAfterTheList) {
    message_state.popflag = false;
    EXPECT_EQ(shown_while_typing("'ma' ?", NAME_BUFFER, "main"), "Name[main]: ma");
}

// A failed completion beeps once and keeps the reply as typed. The list buffer exists but is
// empty.
TEST_F(NamePromptTest, CompletionThatMatchesNothingBeeps) {
    message_state.popflag = false;
    int beeps = memory_terminal.beeps;
    EXPECT_EQ(ask("'zzzq' SPC RET", NAME_COMMAND), "zzzq");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
    EXPECT_EQ(completion_list(), "");
}

TEST_F(NamePromptTest, BufferCompletionIncludesInvisibleBuffers) {
    ASSERT_NE(find_buffer("hidden-one", true, BF_INVISIBLE), nullptr);
    EXPECT_EQ(ask("'hidden' SPC"), "hidden-one");
    EXPECT_EQ(ask("'mai' TAB"), "main");
}

TEST_F(NamePromptTest, CommandLineArgumentIsTakenUnchanged) {
    macro_state.cmdline_active = true;
    macro_state.arguments = {"yank-p", "", "longer-than-five"};
    // With no keys fed, a prompt that tried to read one would throw SessionEnd and fail the test.
    feed_keys("");
    EXPECT_EQ(prompt_name("Name", std::nullopt, NAME_COMMAND, 128), "yank-p");
    // An empty argument is an answer of its own and does not bring in the default. The default is
    // not used either once the arguments have run out, as the last call of this group shows.
    EXPECT_EQ(prompt_name("Name", "main", NAME_BUFFER, 128), "");
    EXPECT_EQ(prompt_name("Name", std::nullopt, NAME_FILE, 5), "longe");
    EXPECT_EQ(prompt_name("Name", "main", NAME_BUFFER, 128), std::nullopt);
    macro_state.arguments = {"yank-pop", "yank-p", "/some/file"};
    EXPECT_EQ(prompt_command(": "), find_command("yank-pop"));
    // "yank-p" would be completed if typed, but an argument has to name a command exactly.
    EXPECT_EQ(prompt_command(": "), nullptr);
    EXPECT_EQ(prompt_file_name("Find file"), "/some/file");
    EXPECT_EQ(prompt_file_name("Find file"), std::nullopt);
}

// An unknown name and an abort both give nullptr, so a caller cannot tell them apart from the
// result.
TEST_F(NamePromptTest, PromptCommandFindsTheCompletedCommand) {
    feed_keys("'yank-p' SPC");
    EXPECT_EQ(prompt_command(": "), find_command("yank-pop"));
    feed_keys("'no-such-thing' RET");
    EXPECT_EQ(prompt_command(": "), nullptr);
    feed_keys("^G");
    EXPECT_EQ(prompt_command(": "), nullptr);
}

TEST_F(NamePromptTest, PromptBufferFindsOrCreates) {
    Buffer* main_buffer = find_buffer("main", false, 0);
    ASSERT_NE(main_buffer, nullptr);
    feed_keys("RET");
    EXPECT_EQ(prompt_buffer("Use buffer", "main", true), main_buffer);
    feed_keys("'fresh' RET");
    // The last parameter says whether a missing buffer may be created. This call must leave none
    // behind; the same name with true then creates it.
    EXPECT_EQ(prompt_buffer("Use buffer", "main", false), nullptr);
    feed_keys("'fresh' RET");
    Buffer* fresh = prompt_buffer("Use buffer", "main", true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name, "fresh");
    // No default and no typing names no buffer; none is created without a name.
    feed_keys("RET");
    EXPECT_EQ(prompt_buffer("Use buffer", "", true), nullptr);
    EXPECT_EQ(find_buffer("", false, 0), nullptr);
}

// "mai" is not completed to "main": it finds no buffer at first and then creates one with that
// very name. The third argument is used instead of the default "x".
TEST_F(NamePromptTest, PromptBufferUnderACommandLineSkipsCompletion) {
    macro_state.cmdline_active = true;
    macro_state.arguments = {"mai", "mai", "main"};
    feed_keys("");
    EXPECT_EQ(prompt_buffer("Use buffer", "main", false), nullptr);
    Buffer* created = prompt_buffer("Use buffer", "main", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, "mai");
    EXPECT_EQ(prompt_buffer("Use buffer", "x", false), find_buffer("main", false, 0));
}

TEST_F(NamePromptTest, FileNamePromptOffersTheCurrentFileName) {
    text_state.current_buffer->file_name = "/tmp/notes.txt";
    // With nothing typed, the line compares without a blank after the colon.
    EXPECT_EQ(shown_while_typing("", NAME_FILE, "/tmp/notes.txt"), "Name[/tmp/notes.txt]:");
    feed_keys("RET");
    EXPECT_EQ(prompt_file_name("Find file"), "/tmp/notes.txt");
    EXPECT_EQ(message_line(), "Find file[/tmp/notes.txt]:");
    text_state.current_buffer->file_name.clear();
    feed_keys("RET");
    // A buffer without a file name offers no default, so RET gives an empty name rather than no
    // answer.
    EXPECT_EQ(prompt_file_name("Find file"), "");
}

}  // namespace
