/*
 * Checks the conversions between macro texts and numbers or truths with tables of inputs, then
 * feeds the texts the writers produce back to the readers, so both directions must agree.
 */
#include <gtest/gtest.h>

#include "services/macro/value.h"

namespace {

TEST(MacroValue, ToNumberReadsSignsBlanksAndLeadingDigits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"42", 42},
        {"  \t 17", 17},
        {"-5", -5},
        {"+5", 5},
        {"-+5", -5},         // "-" then "+" is allowed
        {"+-5", 0},          // "+" then "-" is not
        {"- 5", 0},          // no blank after the sign
        {"12abc", 12},
        {"abc", 0},
        {"TRUE", 0},
        {"", 0},
        {"-", 0},
        {"007", 7},
        {"3 4", 3},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},   // wraps in 32 bits
        {"4294967297", 1},           // 2^32 + 1
        {"99999999999999999999", 1661992959},  // its value mod 2^32
    };
    // The quotes in the failure text make an empty or blank-edged case visible.
    for (const Case& c : cases) EXPECT_EQ(to_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(MacroValue, NumberTextWritesEveryInt) {
    EXPECT_EQ(number_text(0), "0");
    EXPECT_EQ(number_text(-1), "-1");
    EXPECT_EQ(number_text(-32768), "-32768");
    EXPECT_EQ(number_text(INT32_MAX), "2147483647");
    EXPECT_EQ(number_text(INT32_MIN), "-2147483648");
    // INT32_MIN is in the list because its positive counterpart does not fit in 32 bits, so a
    // writer that merely negates would fail on it.
    for (int32_t n : {0, 1, -1, 99, -32768, 65536, INT32_MAX, INT32_MIN})
        EXPECT_EQ(to_number(number_text(n)), n);
}

// A leading capital T is enough for true ("Tea"); other texts count by their leading number, so
// "12x" reads 12 and is true, while "x12" and "true" read 0.
TEST(MacroValue, TruthOfTexts) {
    struct Case {
        const char* text;
        bool truth;
    };
    const Case cases[] = {
        {"TRUE", true},  {"FALSE", false}, {"Fish", false}, {"Tea", true},
        {"0", false},    {"", false},      {"true", false}, {"false", false},
        {"1", true},     {"-1", true},     {" 2", true},    {"F1", false},
        {"T0", true},    {"ERROR", false}, {"12x", true},   {"x12", false},
    };
    for (const Case& c : cases) EXPECT_EQ(to_truth(c.text), c.truth) << '"' << c.text << '"';
    EXPECT_EQ(truth_text(true), "TRUE");
    EXPECT_EQ(truth_text(false), "FALSE");
    EXPECT_TRUE(to_truth(truth_text(true)));
    EXPECT_FALSE(to_truth(truth_text(false)));
}

// Digits are not required: "", "-" and "." pass though to_number finds 0 in the first two.
// Conversely "12a" fails here while to_number still reads 12.
TEST(MacroValue, IsNumber) {
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"12", true},    {" -12 ", true}, {"+3.5", true}, {"", true},     {"-", true},
        {".", true},     {"1.", true},    {"\t7\t", true}, {"1.2.3", false}, {"12a", false},
        {"a", false},    {"1 2", false},  {"--1", false}, {"- 1", false}, {"1-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_number(c.text), c.number) << '"' << c.text << '"';
}

}  // namespace
