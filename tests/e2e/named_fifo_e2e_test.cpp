// Files that are not regular files under the names the editor opens by itself or
// is given: a FIFO planted as "ozmin.rc", "error.cmd", "tags" or a macro file never
// blocks the editor; each is passed over with a message (the terminal's description
// silently, for the next one found).
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

const std::string ozmin = std::string("'") + OZMIN_BINARY + "'";

class NamedFifo : public ::testing::Test {
protected:
    PtySession s;
    // Runs a shell command line in the terminal (the editor is part of it) until the
    // text shows.
    void shell(const std::string& command, std::string_view text = "OzminWrite") {
        PtyOptions o;
        o.program = "/bin/sh";
        o.args = {"-c", command};
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, text)) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
};

// Before the editor could be used, each of these waited in open() for a writer that
// never came, the abort key dead.
TEST_F(NamedFifo, PlantedFifoIsPassedOverWithAMessage) {
    const struct {
        const char* label;
        std::string setup;  // run in the session directory (HOME and working directory)
        std::string args;
        std::string keys;   // typed once the editor is up
        std::string message_start, message_end;
    } cases[] = {
        {"startup file", "mkfifo ozmin.rc", "", "", "[Not a regular file: ", "/ozmin.rc]"},
        {"error startup file", "mkfifo error.cmd", " -e", "", "[Not a regular file: ", "/error.cmd]"},
        {"execute-file", "mkfifo macro.cmd", "", "\x1bxexecute-file\rmacro\r",
         "%Not a regular file: ", "/macro.cmd"},
        {"tags", "mkfifo tags && echo 'int main;' > main.c", " main.c", "\x1bxtag-word\r",
         "[Not a regular file: ", "tags]"},
        // The terminal's description: passed over, the next directory has it.
        {"terminfo entry", "mkdir -p .terminfo/x && mkfifo .terminfo/x/xterm-256color", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        shell(c.setup + " && exec " + ozmin + c.args);
        if (!c.keys.empty()) {
            pty_send(s, c.keys);
            EXPECT_TRUE(pty_wait_for_text(s, c.message_start)) << pty_screen(s);
            EXPECT_TRUE(pty_wait_quiet(s));
        }
        std::string message = pty_row(s, 23);
        EXPECT_EQ(message.rfind(c.message_start, 0), 0u) << pty_screen(s);
        EXPECT_GE(message.size(), c.message_end.size());
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.message_end.size())),
                  c.message_end);
        // The editor is usable.
        pty_send(s, "\x07" "abc");
        EXPECT_TRUE(pty_wait_for_text(s, "abc")) << pty_screen(s);
        pty_stop(s);
        s = PtySession{};
    }
}

}  // namespace
