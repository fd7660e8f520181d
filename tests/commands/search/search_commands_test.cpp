// The hunts through the editor loop: where $searchpnt leaves dot, and repeated hunts.
#include <gtest/gtest.h>

#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"

namespace {

class Hunts : public EditorFixture {};

TEST_F(Hunts, SearchPointChoosesTheEndOfTheMatch) {
    struct Case {
        int point;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {0, "A-S A-S", "ab ab| ab\n"},
        {1, "A-S", "|ab ab ab\n"},      // at the start of the first match, which is at dot
        {1, "A-S A-S", "ab |ab ab\n"},  // the second hunt moves on to another match
        {1, "A-S A-S A-S", "ab ab |ab\n"},
        {2, "^E A-R", "ab ab ab|\n"},
        {2, "^E A-R A-R", "ab ab| ab\n"},
        {0, "^E A-R A-R", "ab |ab ab\n"},
    };
    for (const Case& c : cases) {
        set_current_text("ab ab ab\n");
        set_search_pattern("ab");
        set_search_point(c.point);
        type_keys(c.keys);
        EXPECT_EQ(text_with_dot(), c.after) << c.point << " " << c.keys;
    }
}

TEST_F(Hunts, SearchPointKeepsOnlyItsValues) {
    set_search_point(2);
    EXPECT_EQ(search_point(), 2);
    set_search_point(3);
    EXPECT_EQ(search_point(), 0);
    set_search_point(-1);
    EXPECT_EQ(search_point(), 0);
}

TEST_F(Hunts, SettingTheSearchTextDropsTheCompiledPattern) {
    set_modes(MD_MAGIC);
    ASSERT_EQ(use_pattern("a\\(b\\)"), TRUE);
    EXPECT_FALSE(search_state.magic_forward.empty());
    set_search_pattern("xyz");
    EXPECT_TRUE(search_state.magic_forward.empty());
    EXPECT_EQ(search_state.reverse_search, "zyx");
    // The hunt compiles it again on demand.
    set_current_text("axyzb\n");
    type_keys("A-S");
    EXPECT_EQ(text_with_dot(), "axyz|b\n");
}

}  // namespace
