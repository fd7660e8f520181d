// The settings example of data/ as the real editor's startup file: it runs without
// an error as it stands, and so does every other choice its comments offer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/editor_fixture.h"

namespace {

const std::string example = std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin-settings.rc";

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example with the ";" taken from every commented line that begins with a
// command: the other choices it offers.
std::string with_every_choice(const std::string& text) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        for (const char* command : {"; set ", "; add-mode ", "; add-global-mode "})
            if (line.rfind(command, 0) == 0) line = line.substr(2);
        out += line + "\n";
    }
    return out;
}

class SettingsExample : public PtyEditorFixture {
protected:
    // The value ^XG (display) shows for an editor variable.
    std::string shown(const std::string& variable) {
        keys("\x18G" + variable + "\r");
        return pty_row(s, s.rows - 1);
    }
    void expect_ran_cleanly() {
        std::string message = pty_row(s, s.rows - 1);
        EXPECT_EQ(message.find(" at line "), std::string::npos) << pty_screen(s);
        EXPECT_EQ(message, "[Read 1 line]") << pty_screen(s);
    }
};

TEST_F(SettingsExample, RunsAsItStands) {
    PtyOptions o;
    o.args = {"@" + example, "notes.txt"};
    o.files = {{"notes.txt", "some text\n"}};
    start(o);
    expect_ran_cleanly();
    EXPECT_NE(pty_row(s, s.rows - 2).find("L:1 C:0"), std::string::npos) << pty_screen(s);
    EXPECT_EQ(shown("$fillcol"), "$fillcol = 72");
    EXPECT_EQ(shown("$hardtab"), "$hardtab = 8");
    EXPECT_EQ(shown("$softtab"), "$softtab = 0");
}

TEST_F(SettingsExample, EveryOtherChoiceRuns) {
    std::string text = with_every_choice(read_whole(example));
    ASSERT_NE(text, read_whole(example));
    PtyOptions o;
    o.args = {"@choices.rc", "notes.txt"};
    o.files = {{"choices.rc", text}, {"notes.txt", "some text\n"}};
    start(o);
    expect_ran_cleanly();
    std::string mode_line = pty_row(s, s.rows - 2);
    EXPECT_NE(mode_line.find("(WRAP EXACT)"), std::string::npos) << pty_screen(s);
    EXPECT_EQ(shown("$fillcol"), "$fillcol = 79");
    EXPECT_EQ(shown("$softtab"), "$softtab = 4");
    EXPECT_EQ(shown("$timeflag"), "$timeflag = TRUE");
    // The window is drawn on a blue background (SGR 44).
    EXPECT_TRUE(std::regex_search(s.output, std::regex("\x1b\\[([0-9]+;)*44(;[0-9]+)*m"))) << "no blue background";
}

}  // namespace
