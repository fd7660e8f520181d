// The real editor's start-up as other programs see it: its command line in /proc.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/pty_session.h"

namespace {

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Startup : public ::testing::Test {
protected:
    PtySession s;
    void start(const PtyOptions& o) {
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void restart(const PtyOptions& o) {
        pty_stop(s);
        s = PtySession{};
        start(o);
    }
    void TearDown() override { pty_stop(s); }
};

// ps and anyone reading /proc see the command line; the key given with -k is
// gone from it once the editor has read it, and the files still use it.
TEST_F(Startup, EncryptionKeyLeavesTheCommandLine) {
    const std::string key = "Secret-Key-42";
    PtyOptions o;
    o.args = {"-k" + key, "plain.txt"};
    o.files = {{"plain.txt", ""}};
    start(o);
    std::string cmdline = read_whole("/proc/" + std::to_string(s.pid) + "/cmdline");
    EXPECT_NE(cmdline.find("plain.txt"), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("-k"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find(key), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("Secret"), std::string::npos) << cmdline;

    pty_send(s, "hello\x18\x13");  // type, ^X^S
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote 1 line]")) << pty_screen(s);
    std::string written = read_whole(s.directory + "/plain.txt");
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written.find("hello"), std::string::npos) << "not enciphered";

    o.files = {{"plain.txt", written}};
    restart(o);
    EXPECT_EQ(pty_row(s, 0), "hello") << pty_screen(s);
}

}  // namespace
