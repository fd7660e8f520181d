/*
 * Checks the abbreviation list both by direct calls such as abbrev_add and abbrev_lookup, and by
 * keys typed through the editor loop. Typed word characters collect in abbrev_state.pending_word,
 * and the key that ends the word, or in quick mode its last letter, replaces it in the buffer.
 * This needs MD_ABBREV on the current buffer, which the fixture turns on before each test. The
 * list and the settings abquick, abbell and abcap share one global abbrev_state, so a test sets
 * what it needs first and types afterwards. The later tests write the list to a buffer and read
 * pairs of lines back from one.
 */
#include <string>
#include <vector>

#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "display/drivers/memory_terminal.h"
#include "ground/message.h"
#include "commands/extras/abbreviations.h"
#include "services/files/file_test_support.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_helpers.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

class Abbreviations : public EditorFixture {
protected:
    void SetUp() override {
        // Has to come first, since the mode bit goes on the buffer that is current after it.
        EditorFixture::SetUp();
        text_state.current_buffer->modes |= MD_ABBREV;
    }
    // Types text as keys, through the editor loop.
    static void type(std::string_view text) { type_keys("\"" + std::string(text) + "\""); }
    // The names in list order, so that one comparison checks both the contents and the sorting.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const AbbrevEntry& e : abbrev_state.list) out.push_back(e.name);
        return out;
    }
    // Looks the buffer up without asking for a new one, so cmd_describe_abbrevs has to have run
    // before.
    static std::string list_buffer_text() {
        return buffer_text(find_buffer("Abbreviation list", false, 0));
    }
};

using Names = std::vector<std::string>;

TEST_F(Abbreviations, ListStaysSortedAndUnique) {
    // Added out of order. "B" and "b" stay two entries, and "a" comes before "ab" because a name
    // sorts ahead of longer ones that begin with it.
    for (const char* name : {"c", "a", "b", "B", "ab"}) EXPECT_EQ(abbrev_add(name, name), TRUE);
    EXPECT_EQ(names(), (Names{"B", "a", "ab", "b", "c"}));  // byte order: capitals first
    EXPECT_EQ(abbrev_delete("b"), TRUE);
    EXPECT_EQ(abbrev_delete("b"), FALSE);
    EXPECT_EQ(abbrev_delete("A"), FALSE);  // names are compared exactly
    EXPECT_EQ(names(), (Names{"B", "a", "ab", "c"}));
    EXPECT_EQ(abbrev_add("a", "new"), TRUE);  // an existing name gets the new expansion
    EXPECT_EQ(names(), (Names{"B", "a", "ab", "c"}));
    EXPECT_EQ(abbrev_lookup("a"), "new");
    EXPECT_EQ(abbrev_lookup("x"), std::nullopt);
    std::string long_name(40, 'n');
    EXPECT_EQ(abbrev_add(long_name, "v"), TRUE);
    EXPECT_EQ(abbrev_lookup(std::string(32, 'n')), "v");  // cut to 32 characters
    EXPECT_EQ(abbrev_clear(), TRUE);
    EXPECT_TRUE(abbrev_state.list.empty());
}

// Where a typed word expands, and where it does not.
TEST_F(Abbreviations, Expansion) {
    // The dot starts at the end of before, and after is the whole text once typed has gone in.
    // With "say" and " ty." the space ends "say", which is no abbreviation, and the full stop then
    // ends "ty" and stays behind the expansion.
    struct Case {
        int modes;      // of the buffer
        bool quick;     // $abquick
        const char* before;
        const char* typed;
        const char* after;
    } cases[] = {
        {MD_ABBREV, false, "", "ty ", "thank you \n"},
        {MD_ABBREV, false, "", "ty", "ty\n"},                // no end of word yet
        {MD_ABBREV, true, "", "ty", "thank you\n"},          // quick: at the last letter
        {MD_ABBREV, true, "", "tyvm ", "thank youvm \n"},    // quick: the shorter one wins
        {MD_ABBREV, false, "", "tyvm ", "thank you very much \n"},
        {MD_ABBREV, false, "", "x1 ", "one \n"},             // digits are word characters
        {MD_ABBREV, false, "", "_ty ", "_ty \n"},            // "_" is one too
        {MD_ABBREV, false, "", "Ty TY ", "Ty TY \n"},        // case counts
        {0, false, "", "ty ", "ty \n"},                      // no ABBREV mode
        {MD_ABBREV | MD_VIEW, false, "ab", "ty ", "ab\n"},  // VIEW: nothing changes
        {MD_ABBREV, false, "say", " ty.", "say thank you.\n"},
        {MD_ABBREV, false, "", "e ", " \n"},                 // an empty expansion
        {MD_ABBREV, false, "", "nl ", "first\nsecond \n"},   // a carriage return breaks the line
    };
    for (const Case& c : cases) {
        // Some cases stop in the middle of a word, such as "ty" without a space, so each one
        // starts over with a new list and a new text.
        abbrev_init();
        abbrev_add("ty", "thank you");
        abbrev_add("tyvm", "thank you very much");
        abbrev_add("x1", "one");
        abbrev_add("e", "");
        abbrev_add("nl", "first\rsecond");
        // With quick on, "tyvm" matches "ty" at its second letter. That expands at once, and "vm"
        // is then typed behind it as plain text.
        abbrev_state.abquick = c.quick;
        set_current_text(c.before);
        if (*c.before) put_dot(1, static_cast<int32_t>(std::string_view(c.before).size()));
        // Assigned, not or-ed in: SetUp has already turned ABBREV on, and one case needs it off.
        text_state.current_buffer->modes = c.modes;
        type(c.typed);
        EXPECT_EQ(current_text(), c.after) << c.typed;
    }
}

TEST_F(Abbreviations, BellAndCapitalSetting) {
    abbrev_add("ty", "thank you");
    abbrev_state.abcap = true;  // stored only: the expansion is the same
    // The terminal keeps a running count, so the checks compare with the count at this point.
    int beeps = memory_terminal.beeps;
    type("ty ");
    EXPECT_EQ(memory_terminal.beeps, beeps);
    abbrev_state.abbell = true;
    // "Ty" does not match, so this text holds one expansion and should ring the bell once.
    type("Ty ty ");
    EXPECT_EQ(memory_terminal.beeps, beeps + 1);
    EXPECT_EQ(current_text(), "thank you Ty thank you \n");
}

TEST_F(Abbreviations, QuickExpansionIsItsOwnUndoStep) {
    abbrev_add("ty", "thank you");
    abbrev_state.abquick = true;
    type("a ty");
    EXPECT_EQ(current_text(), "a thank you\n");
    // The first undo takes back the expansion alone and leaves the letters as typed, with the dot
    // behind them at offset 4. The second then takes back the "y".
    type_keys("^_");
    EXPECT_EQ(current_text(), "a ty\n");
    EXPECT_EQ(dot(), Pos(1, 4));
    type_keys("^_");
    EXPECT_EQ(current_text(), "a t\n");
}

TEST_F(Abbreviations, ExpansionByACommandKeyIsUndoneAfterTheCommand) {
    abbrev_add("ty", "thank you");
    type("a ty");
    // This key ends the word and also breaks the line, so it makes two changes: the expansion
    // first, then the break. They are undone in reverse order, the break before the expansion.
    type_keys("RET");
    EXPECT_EQ(current_text(), "a thank you\n\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a thank you\n");
    type_keys("^_");
    EXPECT_EQ(current_text(), "a ty\n");
    EXPECT_EQ(dot(), Pos(1, 4));
}

TEST_F(Abbreviations, ExpansionWrapsAtTheFillColumn) {
    abbrev_add("lw", "one two three four five six");
    text_state.current_buffer->modes |= MD_WRAP;
    // "go one two" is 10 characters and " three" would make it 16, past 12, so the line breaks
    // there. "three four" breaks before "five" in the same way.
    word_state.fillcol = 12;
    type("go lw ");
    EXPECT_EQ(current_text(), "go one two\nthree four\nfive six \n");
    // One undo takes back the expansion together with its line breaks and the space that set it
    // off.
    type_keys("^_");
    EXPECT_EQ(current_text(), "go lw\n");
}

TEST_F(Abbreviations, LongWordKeepsItsEnd) {
    abbrev_add("ty", "thank you");
    std::string word(300, 'w');
    type(word);
    // The collected word stops growing at PENDING_WORD_MAX characters, while the buffer keeps all
    // 300 letters. The space then ends the word and empties it.
    EXPECT_EQ(abbrev_state.pending_word, std::string(PENDING_WORD_MAX, 'w'));
    type(" ");
    EXPECT_EQ(current_text(), word + " \n");
    EXPECT_TRUE(abbrev_state.pending_word.empty());
}

TEST_F(Abbreviations, CommandKeysAndCountsDoNotFeedTheWord) {
    abbrev_add("ty", "thank you");
    // A trap: if the "Q" of the key below were added to the word, the space would expand this
    // entry instead of "ty".
    abbrev_add("tyQ", "wrong");
    type("ty");
    type_keys("^XQ");  // unbound: the low byte is "Q", yet no character is typed
    type(" ");
    EXPECT_EQ(current_text(), "thank you \n");
    set_current_text("");
    type("t");
    // The count types "y" three times. If the word took in just one of them it would read "ty" and
    // expand at the space.
    type_keys("^U 3 y");  // the text reads tyyy, not ty
    type(" ");
    EXPECT_EQ(current_text(), "tyyy \n");
}

TEST_F(Abbreviations, AddAndDeleteCommands) {
    EXPECT_EQ(run_macro_line("add-abbrev ty \"thank you\""), TRUE);
    EXPECT_EQ(run_macro_line("5 add-abbrev five"), TRUE);  // the argument is the value
    EXPECT_EQ(abbrev_lookup("ty"), "thank you");
    EXPECT_EQ(abbrev_lookup("five"), "5");
    EXPECT_EQ(run_macro_line("delete-abbrev ty"), TRUE);
    EXPECT_EQ(run_macro_line("delete-abbrev ty"), FALSE);
    EXPECT_EQ(names(), (Names{"five"}));
    EXPECT_EQ(run_macro_line("kill-abbrevs"), TRUE);
    EXPECT_TRUE(abbrev_state.list.empty());
    // A name that is not in the list reads as an empty string in a macro, where abbrev_lookup
    // gives nullopt.
    EXPECT_EQ(macro_value_of("&abbrev five"), "");
    abbrev_add("ty", "thank you");
    EXPECT_EQ(macro_value_of("&abbrev ty"), "thank you");
}

TEST_F(Abbreviations, DescribeListsInOrder) {
    abbrev_add("c", "sea");
    abbrev_add("a", "ay");
    abbrev_add("b", "bee");
    abbrev_add("long", std::string(200, 'x'));
    abbrev_add(std::string(32, 'n'), std::string(200, 'y'));
    abbrev_delete("b");
    EXPECT_EQ(cmd_describe_abbrevs(FALSE, 1), TRUE);
    // Expansions start at column 20: "a" takes 19 spaces and "long" 16. The 32 letter name is
    // already past that, so its expansion follows directly, and 32 + 95 comes to the same 127 as
    // 20 + 107.
    std::string pad(19, ' ');
    std::string expected = "a" + pad + "ay\n" + "c" + pad + "sea\n" +
                           "long" + std::string(16, ' ') + std::string(107, 'x') + "\n" +  // cut to 127
                           std::string(32, 'n') + std::string(95, 'y') + "\n";
    // The pop-up adds its closing rule after the list.
    std::string listed = list_buffer_text();
    EXPECT_EQ(listed.substr(0, listed.find("---")), expected);
}

TEST_F(Abbreviations, InsertAndDefineRoundTrip) {
    std::string long_value(60, 'v');
    abbrev_add("a", "ay");
    abbrev_add("long", long_value);
    abbrev_add("nl", "one\rtwo");
    set_current_text("text\n");
    EXPECT_EQ(cmd_insert_abbrevs(FALSE, 1), TRUE);
    // Each entry becomes two lines, the name and then the expansion. The carriage return is
    // written as it is and does not start a new line.
    EXPECT_EQ(current_text(), "text\na\nay\nlong\n" + long_value + "\nnl\none\rtwo\n");
    EXPECT_TRUE(text_state.current_buffer->flags & BF_CHANGED);
    abbrev_clear();
    Buffer* here = text_state.current_buffer;
    // The "text" line in front shifts the pairs by one, so names and expansions change places.
    // Seven lines give three pairs, and the last line, "one\rtwo", is left over. The 60 letter
    // line is now a name and is cut to 32.
    EXPECT_EQ(run_macro_line("define-abbrevs " + here->name), TRUE);
    // The pairs from the first line: "text" names "a", "ay" names "long"...
    EXPECT_EQ(names(), (Names{"ay", "text", long_value.substr(0, 32)}));
    EXPECT_EQ(abbrev_lookup("text"), "a");
    EXPECT_EQ(abbrev_lookup(long_value.substr(0, 32)), "nl");
    abbrev_clear();
    set_current_text("a\nay\nlong\n" + long_value + "\nodd\n");
    EXPECT_EQ(run_macro_line("define-abbrevs " + here->name), TRUE);
    EXPECT_EQ(names(), (Names{"a", "long"}));         // the last line has no partner
    EXPECT_EQ(abbrev_lookup("long"), long_value);     // kept whole
}

TEST_F(Abbreviations, InsertRefusedInViewMode) {
    abbrev_add("a", "ay");
    set_current_text("text\n");
    text_state.current_buffer->modes |= MD_VIEW;
    // The command has to refuse before it writes anything, as the unchanged text shows.
    EXPECT_EQ(cmd_insert_abbrevs(FALSE, 1), FALSE);
    EXPECT_EQ(current_text(), "text\n");
}

TEST_F(Abbreviations, DefineFromAFileNotYetRead) {
    ScratchDir dir;
    write_file(dir / "text.txt", "");
    write_file(dir / "abbrevs.txt", "ty\nthank you\n");
    // The first file becomes the current buffer. The second is known to the editor but not read
    // yet, so define-abbrevs has to read it before it can take the pairs.
    start({dir / "text.txt", dir / "abbrevs.txt"});
    Buffer* here = text_state.current_buffer;
    EXPECT_EQ(run_macro_line("define-abbrevs abbrevs.txt"), TRUE);
    EXPECT_EQ(abbrev_lookup("ty"), "thank you");
    // Reading the other file must not switch the user away from the buffer being edited.
    EXPECT_EQ(text_state.current_buffer, here);
}

}  // namespace
