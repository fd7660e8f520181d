// Standard input from a shell pipeline: read into the buffer "stdin" while the keys
// come from the terminal; a terminal, /dev/null or a writer that never ends block
// nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

const std::string ozmin = std::string("'") + OZMIN_BINARY + "'";

class StandardInput : public ::testing::Test {
protected:
    PtySession s;
    // Runs a shell command line in the terminal (the editor is part of it) until the
    // text shows; the mode line appears once the input has been read.
    void shell(const std::string& command, std::string_view text = "OzminWrite") {
        PtyOptions o;
        o.program = "/bin/sh";
        o.args = {"-c", command};
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, text)) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void expect_exit_status(int status) {
        ASSERT_TRUE(pty_wait_exit(s)) << pty_screen(s);
        EXPECT_TRUE(WIFEXITED(s.wait_status)) << s.wait_status;
        EXPECT_EQ(WEXITSTATUS(s.wait_status), status);
    }
    void TearDown() override { pty_stop(s); }
};

TEST_F(StandardInput, PipedTextIsABufferAndKeysComeFromTheTerminal) {
    for (const char* how : {" -", ""}) {
        SCOPED_TRACE(how);
        shell("printf 'one\\ntwo\\r\\n' | " + ozmin + how);
        EXPECT_EQ(pty_row(s, 0), "one") << pty_screen(s);
        EXPECT_EQ(pty_row(s, 1), "two");
        EXPECT_NE(pty_row(s, 22).find("== stdin =="), std::string::npos) << pty_row(s, 22);
        EXPECT_EQ(pty_row(s, 23), "[Read 2 lines]");
        pty_send(s, "x");
        EXPECT_TRUE(pty_wait_for_text(s, "xone")) << pty_screen(s);
        pty_send(s, "\x18\x03");  // ^X^C: the buffer is changed now
        EXPECT_TRUE(pty_wait_for_text(s, "Leave anyway")) << pty_screen(s);
        pty_send(s, "y");
        expect_exit_status(0);
        pty_stop(s);
        s = PtySession{};
    }
}

TEST_F(StandardInput, GitDiffIntoTheEditor) {
    shell("git init -q repo && cd repo && printf 'old\\n' > f && git add f && "
          "git -c user.name=T -c user.email=t@example.com commit -qm first && "
          "printf 'new\\n' > f && git --no-pager diff | " + ozmin + " -");
    EXPECT_EQ(pty_row(s, 0), "diff --git a/f b/f") << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "-old"));
    EXPECT_TRUE(pty_wait_for_text(s, "+new"));
    // Read, not edited: leaving asks nothing.
    pty_send(s, "\x18\x03");
    expect_exit_status(0);
}

// A terminal is not read (its keys are the editor's); /dev/null is an empty input;
// no "-" and no pipe is no standard input at all. A closed standard input becomes
// the terminal the driver opens.
TEST_F(StandardInput, TerminalOrEmptyStandardInputBlocksNothing) {
    const struct {
        std::string command;
        const char* buffer;
        const char* message;
    } cases[] = {
        {"exec " + ozmin + " -", "main", "[Standard input is a terminal: not read]"},
        {"exec " + ozmin + " - </dev/null", "stdin", "[Read 0 line]"},
        {"exec " + ozmin + " </dev/null", "main", "[Help: F1 or ESC ?   Open: ^X^F   Save: ^X^S   Quit: ^X^C]"},
        {"exec " + ozmin + " - <&-", "main", "[Standard input is a terminal: not read]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        shell(c.command);
        EXPECT_NE(pty_row(s, 22).find(std::string("== ") + c.buffer + " =="), std::string::npos) << pty_screen(s);
        EXPECT_EQ(pty_row(s, 23), c.message);
        pty_send(s, "abc");
        EXPECT_TRUE(pty_wait_for_text(s, "abc")) << pty_screen(s);
        EXPECT_EQ(pty_row(s, 0), "abc");
        pty_send(s, "\x1b" "0\x18\x03");  // ESC 0 ^X^C: leave with status 0, no question
        expect_exit_status(0);
        pty_stop(s);
        s = PtySession{};
    }
}

// A writer that goes quiet: ^G stops the reading and keeps what came, marked
// incomplete ("#" on the mode line); the editor is usable at once. Keys typed before
// ^G do not hide it, and go with the reading.
TEST_F(StandardInput, AbortKeyStopsAWriterThatGoesQuiet) {
    for (std::string typed : {"", "qw"}) {
        SCOPED_TRACE(typed);
        shell("{ printf 'first\\n'; sleep 2; printf 'late\\n'; } | " + ozmin + " -",
              "[Reading standard input]");
        pty_send(s, typed + "\x07");
        EXPECT_TRUE(pty_wait_for_text(s, "OzminWrite 4.00")) << pty_screen(s);
        EXPECT_TRUE(pty_wait_quiet(s));
        EXPECT_EQ(pty_row(s, 0), "first") << pty_screen(s);
        EXPECT_EQ(pty_row(s, 1), "");
        EXPECT_EQ(pty_row(s, 22).substr(0, 1), "#") << pty_row(s, 22);
        EXPECT_NE(pty_row(s, 22).find("== stdin =="), std::string::npos) << pty_row(s, 22);
        EXPECT_EQ(pty_row(s, 23), "[INTERRUPTED, Read 1 line]");
        EXPECT_EQ(s.bells, 0);
        pty_send(s, "\x1b" "0\x18\x03");
        expect_exit_status(0);
        pty_stop(s);
        s = PtySession{};
    }
}

// A writer that never pauses for long, at full speed (yes) or a line every few
// milliseconds (tail -f): ^G still stops the reading at once and the editor starts
// with what came. (The fast writer is bounded so that a failure cannot fill memory.)
TEST_F(StandardInput, AbortKeyStopsAWriterThatNeverPauses) {
    const char* writers[] = {
        "yes | head -c 400000000",
        "while :; do echo y; sleep 0.01; done",
    };
    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        shell(std::string("{ ") + writer + "; } | " + ozmin + " -", "[Reading standard input]");
        pty_send(s, "\x07");
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite 4.00", 3000)) << pty_screen(s);
        EXPECT_TRUE(pty_wait_quiet(s));
        EXPECT_EQ(pty_row(s, 0), "y") << pty_screen(s);
        EXPECT_EQ(pty_row(s, 23).rfind("[INTERRUPTED, Read ", 0), 0u) << pty_row(s, 23);
        EXPECT_EQ(pty_row(s, 22).substr(0, 1), "#") << pty_row(s, 22);
        pty_send(s, "x");
        EXPECT_TRUE(pty_wait_for_text(s, "xy")) << pty_screen(s);
        pty_send(s, "\x1b" "0\x18\x03");
        expect_exit_status(0);
        pty_stop(s);
        s = PtySession{};
    }
}

}  // namespace
