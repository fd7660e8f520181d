// The MAGIC compiler: which text makes which element, and the errors.
#include <gtest/gtest.h>

#include "commands/search/search.h"
#include "support/editor_fixture.h"

namespace {

// Turns a compiled pattern into one string, elements separated by spaces, so that a whole element
// array can be compared with a single literal. The base kind picks the name and the closure flags
// add a suffix: "ab*c" reads "CHAR(a) CHAR(b)* CHAR(c) END". The table test and the reversal test
// both rest on this notation.
std::string describe(const Pattern& p) {
    std::string out;
    for (const PatternElement& e : p) {
        if (!out.empty()) out += ' ';
        switch (e.base()) {
        case PAT_END: out += "END"; break;
        case PAT_SKIP_LITERAL: out += "SKIP(" + e.text + ")"; break;
        case PAT_LITERAL: out += "LIT(" + e.text + ")"; break;
        case PAT_CHAR: out += std::string("CHAR(") + static_cast<char>(e.value) + ")"; break;
        case PAT_ANY: out += "ANY"; break;
        case PAT_CLASS:
        case PAT_NOT_CLASS: {
            // Members come out in byte order, not pattern order. NOT prints the characters that
            // are excluded: the set holds what was written after "^", and the kind carries the
            // negation.
            out += e.base() == PAT_CLASS ? "CLASS(" : "NOT(";
            for (int c = 0; c < 256; ++c)
                if (class_has(e.bits, c)) out += static_cast<char>(c);
            out += ")";
            break;
        }
        case PAT_LINE_START: out += "BOL"; break;
        case PAT_LINE_END: out += "EOL"; break;
        case PAT_WORD_START: out += "BOW"; break;
        case PAT_WORD_END: out += "EOW"; break;
        case PAT_GROUP_OPEN: out += "OPEN" + std::to_string(e.value); break;
        case PAT_GROUP_CLOSE: out += "CLOSE" + std::to_string(e.value); break;
        default: out += "?"; break;
        }
        // Closures are bits on top of the base kind, so a starred character still takes the CHAR
        // case above and gets its suffix here.
        if (e.kind & PAT_STAR) out += "*";
        if (e.kind & PAT_PLUS) out += "+";
        if (e.kind & PAT_OPTIONAL) out += "?";
    }
    return out;
}

struct CompileCase {
    const char* text;
    const char* elements;
    // Whether the text used a MAGIC construct. "a^b" does not, since "^" is ordinary away from the
    // start, but "a\\.b" does, although it compiles to a plain literal.
    bool magical;
};

TEST(PatternCompiler, ElementsOfEachConstruct) {
    // A closure binds to one character, so "abc+" splits into LIT(ab) and CHAR(c)+. After a
    // group's end, or after another closure, "*" is an ordinary character. A range that runs
    // backwards is no range: "[c-a]" holds "c", "-" and "a".
    const CompileCase cases[] = {
        {"abc", "LIT(abc) END", false},
        {"a", "CHAR(a) END", false},
        {"ab*c", "CHAR(a) CHAR(b)* CHAR(c) END", true},
        {"abc+", "LIT(ab) CHAR(c)+ END", true},
        {"x?", "CHAR(x)? END", true},
        {"^a$", "BOL CHAR(a) EOL END", true},
        {"a^b", "CHAR(a) LIT(^b) END", false},
        {"a$b", "CHAR(a) LIT($b) END", false},
        {"+a", "LIT(+a) END", false},
        {"a**", "CHAR(a)* CHAR(*) END", true},
        {"\\(ab*\\)c", "OPEN1 CHAR(a) CHAR(b)* CLOSE1 CHAR(c) END", true},
        {"\\(a\\)*", "OPEN1 CHAR(a) CLOSE1 CHAR(*) END", true},
        {"a\\)", "CHAR(a) CHAR()) END", true},
        {"\\<w\\>", "BOW CHAR(w) EOW END", true},
        {"a\\.b", "LIT(a.b) END", true},
        {"a\\.*", "CHAR(a) CHAR(.)* END", true},
        {"ab\\", "LIT(ab\\) END", true},
        {".*", "ANY* END", true},
        {"[a-c]", "CLASS(abc) END", true},
        {"[^a]", "NOT(a) END", true},
        {"[c-a]", "CLASS(-ac) END", true},
        {"[-a]", "CLASS(-a) END", true},
        {"[a-]", "CLASS(-a) END", true},
        {"[\\]x]", "CLASS(]x) END", true},
        {"[[-a]", "CLASS(-[a) END", true},
        {"\\(\\(a\\)b\\)", "OPEN1 OPEN2 CHAR(a) CLOSE2 CHAR(b) CLOSE1 END", true},
    };
    for (const CompileCase& c : cases) {
        int groups = 0;
        bool magical = false;
        std::string error;
        Pattern p = compile_pattern_text(c.text, groups, magical, error);
        EXPECT_EQ(describe(p), c.elements) << c.text;
        EXPECT_EQ(magical, c.magical) << c.text;
        EXPECT_EQ(error, "") << c.text;
    }
}

TEST(PatternCompiler, ErrorsNameTheFault) {
    // The third text ends in a lone backslash inside a class, and the last one opens ten groups.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "No characters in character class"},
        {"a[bc", "Character class not ended"},
        {"[a\\", "Character class not ended"},
        {"\\(a", "Group not ended"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(x\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "Too many groups"},
    };
    for (auto [text, message] : cases) {
        int groups = 0;
        bool magical = true;
        std::string error;
        Pattern p = compile_pattern_text(text, groups, magical, error);
        // A failure returns no elements at all and a group count of 0, even where groups had
        // already been opened, as in "\\(a".
        EXPECT_TRUE(p.empty()) << text;
        EXPECT_EQ(error, message) << text;
        EXPECT_EQ(groups, 0);
    }
}

TEST(PatternCompiler, ReverseArrayReversesOrderAndTexts) {
    int groups = 0;
    bool magical = false;
    std::string error;
    Pattern p = compile_pattern_text("^ab\\(c*\\)de", groups, magical, error);
    // END stays last as the terminator, and "*" stays with its character. The group elements keep
    // their kinds, so going backwards CLOSE1 is met before OPEN1.
    EXPECT_EQ(describe(reverse_pattern(p)), "LIT(ed) CLOSE1 CHAR(c)* OPEN1 LIT(ba) BOL END");
    EXPECT_EQ(groups, 1);
}

// For compiles that go through search_state and the message line instead of local variables.
class CompileState : public EditorFixture {};

TEST_F(CompileState, FailedCompileFreesEverythingAndSaysWhy) {
    // A pattern that compiles comes first, to show the state filled before the failure empties it.
    set_search_pattern("a\\(b\\)");
    ASSERT_EQ(compile_magic_pattern(), TRUE);
    EXPECT_EQ(search_state.group_count, 1);
    EXPECT_TRUE(search_state.magical);
    set_search_pattern("x[");
    EXPECT_EQ(compile_magic_pattern(), FALSE);
    EXPECT_TRUE(search_state.magic_forward.empty());
    EXPECT_TRUE(search_state.magic_reverse.empty());
    EXPECT_FALSE(search_state.magical);
    EXPECT_EQ(search_state.group_count, 0);
    // The command puts "%" in front of the compiler's own error text.
    EXPECT_EQ(message_line(), "%Character class not ended");
}

}  // namespace
