// The key notation of session tests turns into the byte stream the terminal sends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/session.h"

namespace {

struct NotationCase {
    const char* notation;
    // A std::string and not a C string, since special keys begin with a zero byte; cases that
    // contain one pass their length, or the literal would end there.
    std::string bytes;
};

// "MSa@10,3" shows the longest form: zero, the flags 0x10, column 10 as 0x0a, row 3, then the
// final "a".
TEST(KeyNotation, TurnsKeyNamesIntoTheKeyByteStream) {
    const NotationCase cases[] = {
        {"^A", "\x01"},
        {"^X^F", std::string("\x18\x06")},
        {"M-X", "\x1bX"},
        {"^[ x", "\x1bx"},
        {"FNN", std::string("\0\x08N", 3)},
        {"A-B", std::string("\0\x40" "B", 3)},
        {"S-FN5", std::string("\0\x28" "5", 3)},
        {"^X^C", std::string("\x18\x03")},
        {"SPC RET TAB DEL ESC", " \r\t\x7f\x1b"},
        {"NUL", std::string("\0\x01 ", 3)},
        {"\\x00", std::string("\0", 1)},
        {"MSa@10,3", std::string("\0\x10\x0a\x03" "a", 5)},
        {"\"hello world\"", "hello world"},
        {"# comment\n^A\n\n\"x \"\n", "\x01x "},
        {"^?", "\x7f"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys_to_bytes(c.notation), c.bytes) << c.notation;
}

TEST(KeyNotation, RejectsMalformedLines) {
    // Both inputs break off inside a construct: a quote left open, then an escape without hex
    // digits.
    EXPECT_THROW(keys_to_bytes("\"unterminated"), std::runtime_error);
    EXPECT_THROW(keys_to_bytes("\\xZZ"), std::runtime_error);
}

}  // namespace
