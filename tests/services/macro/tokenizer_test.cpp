#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/macro/tokenizer.h"

namespace {

// Every token of a line, as the tokenizer reads them one after another.
std::vector<std::string> tokens_of(std::string_view line, int size = TOKEN_SIZE) {
    std::vector<std::string> out;
    size_t position = 0;
    while (position < line.size()) {
        std::string token;
        size_t next = next_token(line, position, token, size);
        EXPECT_GT(next, position) << "no progress in: " << line;
        if (next <= position) break;
        position = next;
        if (token.empty() && position == line.size()) break;  // trailing blanks
        out.push_back(token);
    }
    return out;
}

using Tokens = std::vector<std::string>;

TEST(MacroTokenizer, QuotingEscapesAndBoundaries) {
    struct Case {
        std::string line;
        Tokens tokens;
    };
    const Case cases[] = {
        {"insert-string \"a b\"~n", {"insert-string", "\"a b", "\r"}},
        {"\"a b\" c", {"\"a b", "c"}},
        {"a~tb", {"a\tb"}},
        {"~\"x y", {"\"x", "y"}},            // an escaped quote opens nothing
        {"\"a~\"b\" c", {"\"a\"b", "c"}},     // nor closes
        {"~b~e~f~l~n~r~t", {"\b\x1b\f\n\r\r\t"}},
        {"~~ ~q ~ ", {"~", "q", " "}},         // any other character stands for itself
        {"ab~", {"ab"}},                      // a tilde at the end ends the token
        {"  \t lead   trail \t", {"lead", "trail"}},
        {"ab\"c d\" e", {"ab\"c d", "e"}},    // a quote inside a word starts quoting
        {"\"unclosed to end", {"\"unclosed to end"}},
        {"\"\"", {"\""}},                     // the empty string keeps its mark
        {"\"a\"\"b\"", {"\"a", "\"b"}},       // the closing quote ends the token
        {"a\tb", {"a", "b"}},
        {"&add &times 2 3 4", {"&add", "&times", "2", "3", "4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens_of(c.line), c.tokens) << c.line;
}

TEST(MacroTokenizer, PositionIsPastTheSeparator) {
    std::string token;
    std::string_view line = "\"a b\" c";
    size_t p = next_token(line, 0, token);
    EXPECT_EQ(token, "\"a b");
    EXPECT_EQ(p, 5u);  // just past the closing quote
    p = next_token(line, p, token);
    EXPECT_EQ(token, "c");
    EXPECT_EQ(p, line.size());
    // At the end the token is empty and the position stays.
    EXPECT_EQ(next_token(line, p, token), line.size());
    EXPECT_EQ(token, "");
    EXPECT_EQ(next_token("one two", 0, token), 4u);
    EXPECT_EQ(next_token("   ", 0, token), 3u);
    EXPECT_EQ(token, "");
}

TEST(MacroTokenizer, LongTokensAreReadWholeAndKeptToTheSize) {
    std::string word(300, 'x');
    std::string line = word + " next";
    std::string token;
    size_t p = next_token(line, 0, token, 17);
    EXPECT_EQ(token, std::string(16, 'x'));
    EXPECT_EQ(p, 301u);  // the rest of the word was read, not left for the next token
    next_token(line, p, token, 17);
    EXPECT_EQ(token, "next");

    EXPECT_EQ(tokens_of(line)[0], std::string(TOKEN_SIZE - 1, 'x'));
    EXPECT_EQ(next_token("abc d", 0, token, 1), 4u);
    EXPECT_EQ(token, "");
    EXPECT_EQ(next_token("abc d", 0, token, 0), 4u);
    EXPECT_EQ(token, "");
    // An escape counts as the one character it gives.
    EXPECT_EQ(tokens_of("~t~t~t~t", 3), Tokens{"\t\t"});
}

}  // namespace
