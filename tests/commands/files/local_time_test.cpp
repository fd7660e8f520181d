// The $time text: Www Mmm dd hh:mm:ss yyyy.
#include "commands/files/local_time.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Formats two hand-filled std::tm values and compares the whole string, then matches the text for
// the present moment by pattern alone, since that value differs from run to run.
TEST(LocalTime, TheLayoutIsFixed) {
    std::tm t{};
    t.tm_wday = 1;
    // tm_mon counts from 0, so 11 gives Dec.
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_hour = 3;
    t.tm_min = 30;
    t.tm_sec = 57;
    t.tm_year = 2026 - 1900;
    EXPECT_EQ(local_time_text(t), "Mon Dec 21 03:30:57 2026");
    t.tm_wday = 0;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 23;
    t.tm_min = 0;
    t.tm_sec = 0;
    t.tm_year = 1999 - 1900;
    EXPECT_EQ(local_time_text(t), "Sun Jan 01 23:00:00 1999");
    EXPECT_TRUE(std::regex_match(current_time_text(),
                                 std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << current_time_text();
}

}  // namespace
