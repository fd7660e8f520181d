/*
 * Evaluates macro expressions and checks the text each one yields, along with messages and side
 * effects. The helper macro_value_of makes a string the running line and asks for its first
 * argument; a function there takes its own arguments from the tokens that follow, which may be
 * functions again. Values are text throughout, and numbers and truth values are read from that
 * text when needed. A failure inside a function becomes the value ERROR, while a failing outermost
 * argument has no value. Later tests set up the state functions read: variables, the seed,
 * buffers, marks, the environment and fed keys.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "ground/message.h"
#include "display/window.h"
#include "services/macro/expression.h"
#include "services/macro/functions.h"
#include "services/macro/macro_helpers.h"
#include "commands/extras/abbreviations.h"
#include "services/macro/variables.h"
#include "services/prompts/prompt_keys.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// An expected "ERROR" is an ordinary value and differs from an absent one. Only the line's first
// argument is compared, so tokens after it have no effect on the row.
struct Row {
    std::string line;
    std::optional<std::string> value;  // none: the argument fails
};

class MacroFunctionsTest : public EditorFixture {
protected:
    void expect_rows(std::initializer_list<Row> rows) {
        // Rows are evaluated in order and share the editor state, so a row can rely on what an
        // earlier one changed; a mismatch does not stop the rest.
        for (const Row& r : rows) EXPECT_EQ(macro_value_of(r.line), r.value) << r.line;
    }
    void set(std::string name, std::string_view value) {
        assign_variable(find_variable(name, SCOPE_GLOBAL), value);
    }
    // The value of a line and the message it leaves.
    std::pair<std::string, std::string> value_and_message(std::string_view line) {
        force_erase_message();
        // The placeholder keeps a failed argument apart from an empty value.
        std::string value = macro_value_of(line).value_or("<none>");
        return {value, message_line()};
    }
};

// Two texts of 100 characters, so that joining them passes the limit of 127 after 27 characters of
// the second.
const std::string x100(100, 'x');
const std::string y100(100, 'y');

TEST_F(MacroFunctionsTest, Arithmetic) {
    // Nested calls consume tokens depth first: in "&add &times 2 3 4" the product takes 2 and 3,
    // and the sum adds 4 to 6. Division truncates toward zero and the remainder has the sign of
    // the dividend, so -7 and 2 give -3 and -1. Results wrap at 32 bits, as does reading:
    // 4294967296 reads as 0, so adding 5 gives 5.
    expect_rows({
        {"&add 2 3", "5"},
        {"&ADD 2 3", "5"},
        {"&addition 2 3", "5"},
        {"&add &times 2 3 4", "10"},
        {"&add 2", "2"},                   // a missing argument is the empty text
        {"&add", "0"},
        {"&subtract 2 5", "-3"},
        {"&times -4 5", "-20"},
        {"&negate 5", "-5"},
        {"&abs -5", "5"},
        {"&divide 7 2", "3"},
        {"&divide -7 2", "-3"},
        {"&divide 7 -2", "-3"},
        {"&modulo -7 2", "-1"},
        {"&modulo 7 -2", "1"},
        {"&modulo 7 7", "0"},
        // Signs, blanks and trailing letters as numbers read them.
        {"&add \"  +4\" ~t-1", "3"},
        {"&add -+4 0", "-4"},
        {"&add 12abc 1", "13"},
        {"&add TRUE 1", "1"},
        {"&add ERROR 1", "1"},             // ERROR passed on reads as 0
        // 32-bit wrap.
        {"&add 2147483647 1", "-2147483648"},
        {"&subtract -2147483648 1", "2147483647"},
        {"&times 65536 65536", "0"},
        {"&times 2147483647 2", "-2"},
        {"&negate -2147483648", "-2147483648"},
        {"&abs -2147483648", "-2147483648"},
        {"&divide -2147483648 -1", "-2147483648"},
        {"&modulo -2147483648 -1", "0"},
        {"&add 4294967296 5", "5"},
    });
}

TEST_F(MacroFunctionsTest, DivisionByZeroGivesErrorWithAMessage) {
    // The last two divisors are texts without digits; they read as 0 and are refused like a
    // written 0.
    for (const char* line : {"&divide 1 0", "&modulo 1 0", "&divide 0 abc", "&modulo 5 \"\""}) {
        auto [value, message] = value_and_message(line);
        EXPECT_EQ(value, "ERROR") << line;
        EXPECT_EQ(message, "%Division by Zero is illegal") << line;
    }
    // The ERROR then flows on as a value.
    EXPECT_EQ(macro_value_of("&add &divide 1 0 5"), "5");
}

TEST_F(MacroFunctionsTest, BitsComparisonsAndTruth) {
    // Truth is read from text: an upper-case T or a non-zero number counts as true, so lower-case
    // "true" is false and &not turns it into TRUE. &true asks whether its argument reads as 42.
    // 2147483648 wraps to the lowest negative number, which makes it less than 0.
    expect_rows({
        {"&band 12 10", "8"},     {"&bor 12 10", "14"},      {"&bxor 12 10", "6"},
        {"&bnot 0", "-1"},        {"&bnot -1", "0"},         {"&band -1 -2147483648", "-2147483648"},
        {"&equal 3 03", "TRUE"},  {"&equal 3 x", "FALSE"},   {"&less -1 0", "TRUE"},
        {"&greater 1 2", "FALSE"}, {"&less 2147483648 0", "TRUE"},
        {"&and TRUE 0", "FALSE"}, {"&and T -1", "TRUE"},     {"&or FALSE 5", "TRUE"},
        {"&or F \"\"", "FALSE"},  {"&not FALSE", "TRUE"},    {"&not ERROR", "TRUE"},
        {"&not true", "TRUE"},    {"&true 42", "TRUE"},      {"&true 1", "FALSE"},
        {"&true \" 42x\"", "TRUE"}, {"&isnum 1.5", "TRUE"},  {"&isnum 1.2.3", "FALSE"},
        {"&isnum \"\"", "TRUE"},  {"&isnum 12a", "FALSE"},
    });
}

TEST_F(MacroFunctionsTest, TextsAtTheirEdges) {
    // Positions count from 1 and are clamped: &mid with start 9 on "abc" begins at the last
    // character, and with start 0 or -5 at the first. A negative length gives the empty text. &chr
    // keeps the low eight bits, so 321 gives 65, the letter A. Text comparison treats bytes as
    // unsigned, which puts 200 after "a". &sindex ignores case here and returns 0 when nothing is
    // found; an empty pattern is found at 1 unless the searched text is empty too.
    expect_rows({
        {"&cat ab cd", "abcd"},
        {"&cat \"\" \"\"", ""},
        {"&cat " + x100 + " " + y100, x100 + std::string(27, 'y')},  // cut to 127
        {"&left abc 2", "ab"},        {"&left abc 9", "abc"},      {"&left abc 0", ""},
        {"&left abc -1", ""},         {"&left \"\" 3", ""},
        {"&right abc 2", "bc"},       {"&right abc 9", "abc"},     {"&right abc -3", ""},
        {"&right abc 0", ""},
        {"&mid abcdef 3 2", "cd"},    {"&mid abc 9 2", "c"},       {"&mid abc 2 9", "bc"},
        {"&mid abc 0 2", "ab"},       {"&mid abc -5 1", "a"},      {"&mid abc 2 -1", ""},
        {"&mid abc 2 0", ""},         {"&mid \"\" 1 1", ""},        {"&mid abc 2147483647 5", "c"},
        {"&length \"\"", "0"},        {"&length \"a b\"", "3"},    {"&length " + x100, "100"},
        {"&reverse abc", "cba"},      {"&reverse \"\"", ""},
        {"&trim \"ab ~t \"", "ab"},   {"&trim \" a\"", " a"},      {"&trim \"  \"", ""},
        {"&upper aBc1", "ABC1"},      {"&lower AbC", "abc"},
        {"&ascii A", "65"},           {"&ascii \"\"", "0"},        {"&ascii ~e", "27"},
        {"&ascii &chr 200", "200"},
        {"&chr 65", "A"},             {"&chr 321", "A"},           {"&chr 0", ""},
        {"&sequal abc abc", "TRUE"},  {"&sequal abc ABC", "FALSE"}, {"&sequal \"\" \"\"", "TRUE"},
        {"&sless abc abd", "TRUE"},   {"&sless abc ab", "FALSE"},   {"&sgreater b abc", "TRUE"},
        {"&sless \"\" a", "TRUE"},    {"&sgreater &chr 200 a", "TRUE"},
        {"&sindex Hello LL", "3"},    {"&sin Hello o", "5"},       {"&sindex abcabc ca", "3"},
        {"&sindex Hello \"\"", "1"},  {"&sindex \"\" \"\"", "0"},   {"&sindex abc abcd", "0"},
        {"&sindex abc x", "0"},       {"&sindex \"\" a", "0"},
        {"&xlate hello el ip", "hippo"},
        {"&xlate hello elo ip", "hipp"},   // o has no partner: the result ends there
        {"&xlate aab aa xy", "xxb"},       // the first occurrence in b counts
        {"&xlate abc \"\" xyz", "abc"},
    });
}

TEST_F(MacroFunctionsTest, SindexRespectsExactMode) {
    // The mode is set on the current window's buffer, and that is where &sindex looks: "LL" no
    // longer matches the "ll" it finds at 3 without this mode.
    window_state.current_window->buffer->modes |= MD_EXACT;
    expect_rows({{"&sindex Hello LL", "0"}, {"&sindex Hello ll", "3"}});
}

TEST_F(MacroFunctionsTest, CaseTablesChangedByFunctionsChangeCaseConversion) {
    // The order of the rows matters, because each &supper or &slower changes the case tables that
    // the following rows read.
    expect_rows({
        {"&supper 1 \"!\"", ""},   // 1 becomes an upper-case letter whose lower form is !
        {"&lower a1B", "a!b"},
        {"&slower \"!\" 1", ""},
        {"&upper \"!\"", "1"},
        {"&slower \"\" x", ""},  // no first character: nothing changes
        {"&slower a \"\"", ""},  // a is no lower-case letter any more
        {"&upper abc", "aBC"},
    });
}

TEST_F(MacroFunctionsTest, NamesAreFoundByThreeLetters) {
    // Lookup uses the first three letters, and a shorter token is not completed: "&ad" does not
    // find add. The two-letter name "or" matches just as itself, so "&o" and "&orx" fail.
    for (const char* line : {"&nosuch 1", "&o 1 2", "&orx 1 2", "&", "&ad 1 2"}) {
        auto [value, message] = value_and_message(line);
        EXPECT_EQ(value, "ERROR") << line;
        // A prefix test, because the rest of the message holds the name that was tried and differs
        // from line to line.
        EXPECT_EQ(message.rfind("%No such function as '", 0), 0u) << line << ": " << message;
    }
    EXPECT_EQ(value_and_message("&NoSuch 1").second, "%No such function as 'nosuch'");
    expect_rows({{"&or 0 1", "TRUE"}, {"&OR 0 0", "FALSE"}, {"&sub 5 2", "3"}, {"&sup a b", ""}});
}

TEST_F(MacroFunctionsTest, TokenKinds) {
    // An unknown variable still has a value, ERROR, while a directive or a label has none and
    // makes the argument fail.
    expect_rows({
        {"\"quoted text\"", "quoted text"},
        {"\"", ""},
        {"-5", "-5"},
        {"42abc", "42abc"},
        {"forward-character", "forward-character"},
        {"!if", std::nullopt},
        {"*label", std::nullopt},
        {"", ""},
        {"%nosuch", "ERROR"},
        {"$nosuch", "ERROR"},
        {"\"&add 1 2\"", "&add 1 2"},   // a string is never evaluated again
    });
    EXPECT_EQ(token_kind(""), TokenKind::empty);
    EXPECT_EQ(token_kind("@x"), TokenKind::question);
    EXPECT_EQ(token_kind("#x"), TokenKind::buffer_line);
    EXPECT_EQ(token_kind("9"), TokenKind::number);
    // The kind follows from the first character, so a minus sign makes a literal; its text can
    // still be used as a number, as in "&times -4 5".
    EXPECT_EQ(token_kind("-9"), TokenKind::literal);
}

TEST_F(MacroFunctionsTest, AFailingArgumentGivesErrorSilently) {
    // The same token on its own would give no value; as an argument it makes the calling function
    // return ERROR, without a message.
    auto [value, message] = value_and_message("&add !x 1");
    EXPECT_EQ(value, "ERROR");
    EXPECT_EQ(message, "");
    EXPECT_EQ(macro_value_of("&cat *x y"), "ERROR");
    EXPECT_EQ(macro_value_of("&length &mid !a 1 2"), "5");  // ERROR is five characters
}

TEST_F(MacroFunctionsTest, ArgumentsComeInOrderFromTheFollowingTokens) {
    EXPECT_EQ(macro_values_of("&cat a b c", 2), "ab|c");
    // &mid receives "abcd", the start 2 and the length 2, each from a nested call, and gives "bc";
    // the second argument then begins at "rest".
    EXPECT_EQ(macro_values_of("&mid &cat ab cd &add 1 1 &length xy rest", 2), "bc|rest");
    EXPECT_EQ(macro_values_of("a", 3), "a||");  // past the end: empty texts
}

TEST_F(MacroFunctionsTest, IndirectEvaluatesTheValueAgain) {
    set("%v", "%w");
    set("%w", "7");
    // One further evaluation takes place, not a chain: the quoted "%v" is first the text %v, which
    // then evaluates to %w and stops there.
    expect_rows({{"&ind %v", "7"}, {"&indirect \"%v\"", "%w"}, {"&ind \"!x\"", "ERROR"},
                 {"&ind \"&add 1\"", "0"}});  // the function "add 1", with no arguments left
    // A value that is a function takes its arguments from the line.
    set("%f", "&add");
    // The value "&add" is evaluated as a token, so the function reads 2 and 3 from the line after
    // %f.
    EXPECT_EQ(macro_value_of("&ind %f 2 3"), "5");
}

TEST_F(MacroFunctionsTest, RandomNumbersFollowTheMinimalStandardGenerator) {
    set("$seed", "1");
    EXPECT_EQ(macro_value_of("&rnd 100"), "8");  // 16807 mod 100, plus 1
    set("$seed", "1");
    // The seed was set again above because &rnd had already advanced the generator.
    EXPECT_EQ(random_number(), 16807);
    EXPECT_EQ(random_number(), 282475249);
    EXPECT_EQ(random_number(), 1622650073);
    set("$seed", "1");
    int32_t r = 0;
    for (int i = 0; i < 10000; ++i) r = random_number();
    EXPECT_EQ(r, 1043618065);  // the generator's published check value

    for (const char* range : {"6", "-6", "1", "2147483647", "-2147483648"}) {
        int32_t limit = to_number(range);
        // The magnitude is computed in unsigned arithmetic because negating -2147483648 does not
        // fit in 32 signed bits; here it gives 2147483648.
        uint32_t magnitude = limit < 0 ? 0u - static_cast<uint32_t>(limit) : static_cast<uint32_t>(limit);
        for (int i = 0; i < 200; ++i) {
            int32_t n = to_number(*macro_value_of(std::string("&rnd ") + range));
            EXPECT_GE(n, 1) << range;
            EXPECT_LE(static_cast<uint32_t>(n), magnitude) << range;
        }
    }
    // A range of 0 has no numbers from 1 upward to choose from and gives 0.
    EXPECT_EQ(macro_value_of("&rnd 0"), "0");
    // Seeds that Schrage's method would otherwise leave stuck or overflow.
    for (const char* seed : {"0", "2147483647", "-2147483648"}) {
        set("$seed", seed);
        // Several draws are needed, since a generator stuck at zero or gone negative may show it
        // after the first.
        for (int i = 0; i < 3; ++i) {
            int32_t n = random_number();
            EXPECT_GE(n, 1) << seed;
        }
    }
}

// What the functions ask of the floors above, through the editor's own wiring: the
// failure values while nothing is there, then what the subsystems hold.
TEST_F(MacroFunctionsTest, ServicesGiveTheirFailureValuesWhileNothingIsThere) {
    // Group numbers outside 0 to 9 give ERROR, while valid ones give the empty text as long as no
    // search has matched. An unknown abbreviation is empty too, but an unknown procedure is an
    // ERROR.
    expect_rows({
        {"&group 10", "ERROR"}, {"&group -1", "ERROR"}, {"&group 0", ""}, {"&group 9", ""},
        {"&abbrev xyz", ""},    {"&call nosuch", "ERROR"},
    });
    // An empty procedure runs and leaves $rval as it was.
    find_buffer("[proc]", true, BF_INVISIBLE);
    auto [value, message] = value_and_message("&call proc");
    EXPECT_EQ(value, "0");
    EXPECT_EQ(message, "");
}

TEST_F(MacroFunctionsTest, ServicesAnswerWhatTheSubsystemsHold) {
    ASSERT_EQ(abbrev_add("ab", "abbreviation"), TRUE);
    Buffer* procedure = find_buffer("[five]", true, BF_INVISIBLE);
    ASSERT_EQ(append_line(procedure, "!return 5"), TRUE);
    set_current_text("xabbbcx\n");
    // MAGIC mode has to be on before the search, so that \( and \) form a group. The match in
    // "xabbbcx" is "abbbc", which becomes group 0, and the bracketed part "bbb" becomes group 1.
    type_keys("M-^X a d d - m o d e SPC M A G I C RET M-^X s e a r c h - f o r w a r d SPC a \\ ( b * \\ ) c RET");
    expect_rows({{"&group 1", "bbb"}, {"&group 0", "abbbc"}, {"&group 2", ""}, {"&abbrev ab", "abbreviation"},
                 {"&abbrev zz", ""}, {"&call five", "5"}, {"&call nosuch", "ERROR"}});
}

TEST_F(MacroFunctionsTest, EnvironmentFilesAndBindings) {
    setenv("OZMIN_MACRO_TEST", "from the environment", 1);
    // Removes the variable in case the surrounding environment defines it.
    unsetenv("OZMIN_MACRO_UNSET");
    // The process id keeps test processes running at the same time from sharing the file.
    std::string path = testing::TempDir() + "ozmin_macro_exists." + std::to_string(getpid());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // &exist and &find look for it.
    std::ofstream(path) << "x\n";
    expect_rows({
        {"&env OZMIN_MACRO_TEST", "from the environment"},
        {"&env OZMIN_MACRO_UNSET", ""},
        {"&exist " + path, "TRUE"},
        {"&exist " + path + ".missing", "FALSE"},
        {"&exist " + testing::TempDir(), "FALSE"},  // a directory is no readable file
        {"&find " + path, path},
        {"&find ozmin_macro_no_such_file", ""},
        {"&bind ^F", "forward-character"},
        {"&bind ^X^Y", "ERROR"},
    });
    setenv("OZMIN_MACRO_TEST", std::string(300, 'e').c_str(), 1);
    EXPECT_EQ(macro_value_of("&env OZMIN_MACRO_TEST"), std::string(127, 'e'));
    unsetenv("OZMIN_MACRO_TEST");
    std::remove(path.c_str());
}

TEST_F(MacroFunctionsTest, KeysAreReadFromTheKeyboard) {
    // &gtc reads a whole command sequence, so the prefix ^X takes ^F with it; &gtk then reads the
    // single key left.
    feed_keys("^X ^F 'a'");
    EXPECT_EQ(macro_value_of("&gtc"), "^X^F");
    EXPECT_EQ(macro_value_of("&gtk"), "a");
    EXPECT_TRUE(keys_used_up());
}

TEST_F(MacroFunctionsTest, MarksOfTheCurrentWindow) {
    set_current_text("ab\n\tcd\nlast\n");
    Window* w = window_state.current_window;
    // The header line closes the ring of lines: its next is the first line, and the one after that
    // is the second.
    Line* second = w->buffer->header_line->next->next;
    w->mark_line[3] = second;
    w->mark_offset[3] = 1;  // after the tab
    w->mark_line[15] = w->buffer->header_line;
    w->mark_offset[15] = 0;
    // Columns count display width, not characters: offset 1 lies after a tab, hence column 8.
    expect_rows({{"&mkcol 3", "8"}, {"&mkline 3", "2"}, {"&mkline 15", "4"}, {"&mkcol 15", "0"}});
    for (const char* line : {"&mkcol 5", "&mkcol 16", "&mkcol -1"}) {
        auto [value, message] = value_and_message(line);
        EXPECT_EQ(value, "-1") << line;
        // Skips the seven characters of "&mkcol " to get the mark number as it was written.
        EXPECT_EQ(message, "No mark " + std::string(line + 7) + " in this window") << line;
    }
    // A missing mark gives 0 as its line, since lines count from 1, but -1 as its column, since 0
    // is a valid column.
    EXPECT_EQ(value_and_message("&mkline 4"), std::make_pair(std::string("0"), std::string("No mark 4 in this window")));
}

TEST_F(MacroFunctionsTest, QuestionsAskTheUserEvenWhileALineRuns) {
    feed_keys("'yes' RET");
    force_erase_message();
    EXPECT_EQ(macro_value_of("@\"Name: \""), "yes");
    feed_keys("'x' ^G");
    // Aborting the question makes the argument itself fail, so there is no value, not even ERROR.
    EXPECT_EQ(macro_value_of("@\"Name: \""), std::nullopt);  // aborted
    feed_keys("RET");
    EXPECT_EQ(macro_value_of("@%nosuch"), "");
    // The prompt is shown as it is, never as a format.
    feed_keys("'z'");
    // The keys end without a RET, so the prompt is left by an exception and its text is still on
    // the message line. The depth counter checked below must return to 0 on this path as well.
    EXPECT_THROW(macro_value_of("@\"100%d sure \""), SessionEnd);
    EXPECT_EQ(message_line(), "100%d sure z");
    EXPECT_EQ(macro_state.eval_depth, 0);
}

TEST_F(MacroFunctionsTest, BufferLinesAreReadOneAfterAnother) {
    set_current_text("first\nsecond\n");
    EXPECT_EQ(macro_values_of("#main #main #main #main", 4), "first|second|<END>|<END>");
    Window* w = window_state.current_window;
    EXPECT_EQ(w->dot_line, w->buffer->header_line);  // the cursor followed
    EXPECT_TRUE(w->flags & WIN_MOVED);

    // From the cursor's column; the cursor then starts the next line.
    w->dot_line = w->buffer->header_line->next;
    w->dot_offset = 2;
    EXPECT_EQ(macro_value_of("#main"), "rst");
    EXPECT_EQ(w->dot_line, w->buffer->header_line->next->next);
    EXPECT_EQ(w->dot_offset, 0);

    // Another buffer reads from its own position; the window stays where it is.
    Buffer* other = find_buffer("other", true, 0);
    // Longer than a value can be: the first read is cut to 127 characters, and the next one starts
    // at "two", not at the remainder.
    ASSERT_EQ(append_line(other, std::string(200, 'o')), TRUE);
    ASSERT_EQ(append_line(other, "two"), TRUE);
    Line* dot = w->dot_line;
    set("%b", "other");
    // The buffer name may come from a variable, a quoted string or a plain word; all three read on
    // from the same position.
    EXPECT_EQ(macro_values_of("#%b #\"other\" #other", 3), std::string(127, 'o') + "|two|<END>");
    EXPECT_EQ(w->dot_line, dot);
    EXPECT_EQ(macro_value_of("#nosuch"), std::nullopt);
    EXPECT_EQ(macro_value_of("&cat #nosuch x"), "ERROR");
}

TEST_F(MacroFunctionsTest, Utf8ValuesAreNeverCutInsideACharacter) {
    text_state.utf8 = true;
    // Leaves room for one more byte, so no multi-byte character fits whole.
    const std::string a126(126, 'a');
    set("%t", a126);
    // Once a character has been dropped at the limit, nothing after it is added, so the z in the
    // second row is lost too and the length stays 126. &reverse turns characters around but keeps
    // the bytes within each. The literal before "b" is split because a C++ hex escape would
    // otherwise take the b as another digit.
    expect_rows({
        // 127 bytes would end inside the two-byte character.
        {"&cat %t \"\xC3\xA9\"", a126},
        {"&length &cat %t \"\xC3\xA9z\"", "126"},
        // A literal token longer than a value: cut before the character too.
        {"\"" + a126 + "\xE4\xB8\xAD", a126},
        // Counting characters, and a byte that starts no character is one of its own.
        {"&length \"\xC3\xA9\xA9x\"", "3"},
        {"&reverse \"\xC3\xA9\xA9x\"", "x\xA9\xC3\xA9"},
        {"&mid \"a\xC3\xA9\xE4\xB8\xAD" "b\" 9 1", "b"},
        {"&right \"\xC3\xA9x\" 9", "\xC3\xA9x"},
    });
}

TEST_F(MacroFunctionsTest, DeepNestingIsRefusedWithAMessage) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "&add ";
    deep += "1";
    auto [value, message] = value_and_message(deep);
    // Too much nesting fails the whole argument instead of yielding ERROR, which the outer calls
    // would go on computing with.
    EXPECT_EQ(value, "<none>");
    EXPECT_EQ(message, "%Expression nested too deeply (more than 200 levels)");
    // The depth and the flag have to be cleared after a refusal, or the following line would be
    // refused as well.
    EXPECT_EQ(macro_state.eval_depth, 0);
    EXPECT_FALSE(macro_state.eval_too_deep);
    EXPECT_EQ(macro_value_of("&add 1 1"), "2");  // the next line evaluates again

    // The limit counts tokens in evaluation at once: 199 calls and their innermost
    // argument are 200.
    std::string at_limit;
    // The second argument of each &add is missing and reads as 0, so the result stays 1 through
    // all 199 calls. One more call makes 201 levels and is refused.
    for (int i = 0; i < MAX_EVALUATION_DEPTH - 1; ++i) at_limit += "&add ";
    EXPECT_EQ(macro_value_of(at_limit + "1"), "1");
    EXPECT_EQ(macro_value_of("&add " + at_limit + "1"), std::nullopt);
}

}  // namespace
