/*
 * Checks the conversion between key codes and key names in both directions, then the keys as a
 * user types them. A code is a character in the low byte with flag bits above it, so ^X^C is
 * 0x0543: 0x0400 for ^X, 0x0100 for control and 0x43 for C.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/editing/case_tables.h"
#include "services/core/bindings.h"
#include "ground/keys.h"
#include "support/editor_fixture.h"

namespace {

class KeyNames : public ::testing::Test {
protected:
    // These tests start no editor, so the case tables are filled here.
    void SetUp() override { init_case_tables(); }
};

TEST_F(KeyNames, PrintedNames) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {0x0543, "^X^C"}, {0x0258, "M-X"},  {0x0942, "FN^B"}, {0x306D, "S-MSm"},
        {0x4042, "A-B"},  {0x0120, "^@"},   {0x0320, "M-^ "}, {0x0158, "^X"},
        {0x0141, "^A"},   {0x0161, "^a"},   {0x013F, "^?"},   {0x045E, "^X^"},
        {0x0440, "^X@"},  {0x0520, "^X^ "}, {'a', "a"},       {0x116D, "MS^m"},
        {KEY_CTLX | KEY_ALT | KEY_SHIFT | KEY_MOUSE | KEY_META | KEY_SPEC | KEY_CTRL | 'x',
         "^XA-S-MSM-FN^x"},
    };
    for (const Case& c : cases) EXPECT_EQ(key_name(c.code), c.name) << std::hex << c.code;
    EXPECT_EQ(key_name(KEY_CTLX | KEY_ALT | KEY_SHIFT | KEY_MOUSE | KEY_META | KEY_SPEC | KEY_CTRL | 'x').size(), 14u);
}

// A letter after M- or ^X becomes upper case, so "^Xe" gives 0x0445, while "^a", "FNa" and "A-b"
// keep theirs.
TEST_F(KeyNames, ParsedNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"M-x", 0x0258},  {"M-X", 0x0258},  {"^a", 0x0161},    {"^A", 0x0141},
        {"^X", 0x0158},   {"^@", 0x0120},   {"M-^ ", 0x0320},  {"^X^C", 0x0543},
        {"^Xe", 0x0445},  {"^X^", 0x045E},  {"^X@", 0x0440},   {"FNa", 0x0861},
        {"A-b", 0x4062},  {"\x01", 0x0141}, {"x and more", 'x'}, {"^", '^'},
        {"S-MSm", 0x306D}, {"FN^B", 0x0942}, {"^[", 0x015B},   {"M-^x", 0x0358},
        {"^\\", 0x015C},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_key_name(c.name), c.code) << c.name;
}

TEST_F(KeyNames, EveryDefaultBindingRoundTrips) {
    std::set<int> codes;
    for (const DefaultBinding& d : default_bindings) {
        int code = parse_key_name(d.key);
        // Defaults must be spelled as key_name prints them: "M-x" would fail, as it comes back as
        // "M-X".
        EXPECT_EQ(key_name(code), d.key);
        EXPECT_TRUE(codes.insert(code).second) << "two default bindings of " << d.key;
        EXPECT_NE(find_command(d.command), nullptr) << d.key << " names no command: " << d.command;
    }
}

using TypedKeys = EditorFixture;

TEST_F(TypedKeys, EscapeAndLetterIsTheMetaKey) {
    for (const char* keys : {"^X? ESC x", "^X? ESC X", "^X? M-x"}) {
        type_keys(keys);
        EXPECT_EQ(message_line(), ": describe-key M-X execute-named-command") << keys;
    }
    // After ^X, ^G is part of the key being described and does not abort the prompt.
    type_keys("^X? ^X ^G");
    EXPECT_EQ(message_line(), ": describe-key ^X^G Not Bound");
}

}  // namespace
