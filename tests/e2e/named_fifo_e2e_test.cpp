// Files that are not regular files under the names the editor opens by itself or
// is given: a FIFO planted as "ozmin.rc", "error.cmd", "tags" or a macro file never
// blocks the editor; each is passed over with a message (the terminal's description
// silently, for the next one found).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

const std::string ozmin = std::string("'") + OZMIN_BINARY + "'";

class NamedFifo : public ::testing::Test {
protected:
    PtySession s;
    // Runs a shell command line in the terminal (the editor is part of it) until the
    // text shows.
    void shell(const std::string& command, std::string_view text = "OzminWrite",
               const char* program = "/bin/sh") {
        PtyOptions o;
        o.program = program;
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


// A program's output named as a file ("<(command)", a FIFO, a device) is read the way
// standard input is: to its end or until ^G, into a buffer with no file name, so a
// save asks for one instead of writing into the pipe. Typed at find-file it is read
// the same way.
TEST_F(NamedFifo, ProgramOutputNamedAsAFileIsReadLikeStandardInput) {
    const struct {
        const char* label;
        std::string command;  // run by bash in the session directory
        std::string keys;     // typed once the editor shows the text
        std::string first_row;  // how the first row starts
        std::string message, buffer;
        const char* shown = "OzminWrite";  // on the screen before the keys are typed
    } cases[] = {
        {"process substitution", "exec " + ozmin + " <(printf 'one\\ntwo\\n')", "", "one",
         "[Read 2 lines]", "63"},
        {"FIFO on the command line", "mkfifo f && { printf 'fed\\n' > f & } && exec " + ozmin + " f",
         "", "fed", "[Read 1 line]", "f"},
        {"FIFO typed at find-file", "mkfifo f && { printf 'late\\n' > f & } && exec " + ozmin,
         "\x18\x06" "f\r", "late", "[Read 1 line]", "f"},
        {"character device", "exec " + ozmin + " /dev/zero", "\x07", "^@^@^@", "[INTERRUPTED, Read 1 line]", "zero",
         "[Reading file]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        shell(c.command, c.shown, "/bin/bash");
        if (!c.keys.empty()) pty_send(s, c.keys);
        EXPECT_TRUE(pty_wait_for_text(s, c.message, 10000)) << pty_screen(s);
        EXPECT_TRUE(pty_wait_quiet(s));
        EXPECT_EQ(pty_row(s, 0).rfind(c.first_row, 0), 0u) << pty_screen(s);
        EXPECT_EQ(pty_row(s, 23), c.message);
        EXPECT_NE(pty_row(s, 22).find("== " + c.buffer + " =="), std::string::npos) << pty_row(s, 22);
        // No file to write back to: a save asks for a name.
        pty_send(s, "x\x18\x13");
        EXPECT_TRUE(pty_wait_for_text(s, "Write file:")) << pty_screen(s);
        pty_send(s, "\x07");
        EXPECT_TRUE(pty_wait_for_text(s, "[Aborted]")) << pty_screen(s);
        pty_stop(s);
        s = PtySession{};
    }
}

// A writer that keeps the FIFO open without writing: ^G stops the reading, the text
// that came is kept and marked incomplete.
TEST_F(NamedFifo, AbortKeyStopsAQuietFifo) {
    shell("mkfifo f && { { printf 'first\\n'; sleep 3; } > f & } && exec " + ozmin + " f",
          "[Reading file]");
    pty_send(s, "\x07");
    EXPECT_TRUE(pty_wait_for_text(s, "[INTERRUPTED, Read 1 line]", 2000)) << pty_screen(s);
    EXPECT_TRUE(pty_wait_quiet(s));
    EXPECT_EQ(pty_row(s, 0), "first") << pty_screen(s);
    EXPECT_EQ(pty_row(s, 22).substr(0, 1), "#") << pty_row(s, 22);
}

}  // namespace
