// File names as long as the system allows (PATH_MAX): a path of some 3,000 bytes is
// opened from the command line, typed (and completed) at find-file and write-file,
// and saved, like a short one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"

namespace {

const std::string ozmin = std::string("'") + OZMIN_BINARY + "'";

// 25 directories of 120 bytes each under the session directory.
std::string long_directory() {
    std::string path;
    for (int i = 0; i < 25; i++) {
        if (i > 0) path += "/";
        path += std::string(117, 'd') + std::to_string(100 + i);
    }
    return path;
}

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LongPath : public ::testing::Test {
protected:
    PtySession s;
    const std::string dir = long_directory();
    void start(const std::string& command) {
        PtyOptions o;
        o.program = "/bin/sh";
        o.args = {"-c", "mkdir -p '" + dir + "' && printf 'text\\n' > '" + dir + "/f.txt' && " + command};
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
};

TEST_F(LongPath, AbsolutePathOnTheCommandLineIsReadAndSaved) {
    start("exec " + ozmin + " \"$HOME/" + dir + "/f.txt\"");
    ASSERT_GT(s.directory.size() + 1 + dir.size(), 3000u);
    EXPECT_EQ(pty_row(s, 23), "[Read 1 line]") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "text");
    pty_send(s, "new \x18\x13");  // ^X^S
    EXPECT_TRUE(pty_wait_for_text(s, "[Wrote 1 line]")) << pty_screen(s);
    EXPECT_EQ(contents(s.directory + "/" + dir + "/f.txt"), "new text\n");
}

TEST_F(LongPath, LongPathTypedAtTheFilePrompts) {
    start("exec " + ozmin);
    // "~/" becomes the home directory as it is typed: the reply is the whole absolute path.
    // Completion fills in the rest of the name (and, the only one, takes it).
    pty_send(s, "\x18\x06~/" + dir + "/f\t");  // ^X^F
    EXPECT_TRUE(pty_wait_for_text(s, "[Read 1 line]", 8000)) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "text") << pty_screen(s);
    pty_send(s, "\x18\x17~/" + dir + "/g.txt\r");  // ^X^W
    EXPECT_TRUE(pty_wait_for_text(s, "[Wrote 1 line]", 8000)) << pty_screen(s);
    EXPECT_EQ(contents(s.directory + "/" + dir + "/g.txt"), "text\n");
}

}  // namespace
