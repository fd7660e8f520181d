// The abort key typed during a long search stops it where it is.
#include <gtest/gtest.h>

#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"

namespace {

class SearchInterrupt : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Keys of the script not yet read count as typed ahead.
        terminal().type_ahead = [] { return memory_terminal.script_pos < memory_terminal.script.size(); };
    }
};

TEST_F(SearchInterrupt, AbortKeyStopsTheScan) {
    struct Case {
        int modes;
        const char* pattern;
    };
    // A literal looked for line by line, and a MAGIC pattern run by the matcher.
    const Case cases[] = {{0, "zzz"}, {MD_MAGIC, "\\(a*\\)*b"}};
    std::string text;
    for (int i = 0; i < 200'000; ++i) text += "aaaaaaaa\n";
    for (const Case& c : cases) {
        set_current_text(text);
        set_modes(c.modes);
        set_search_pattern(c.pattern);
        type_keys("A-S ^G");
        EXPECT_EQ(message_line(), "[Aborted]") << c.pattern;
        type_keys("x");
        EXPECT_EQ(search_window()->dot_line, search_buffer()->header_line->next);
        EXPECT_EQ(search_window()->dot_offset, 1) << "x typed at the start";
        EXPECT_EQ(search_buffer()->header_line->next->view(), "xaaaaaaaa");
    }
}

}  // namespace
