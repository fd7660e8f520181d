// ozmin as the editor of another program: a real `git commit` in a scratch
// repository opens the message file in it, and git goes on with what was saved, or
// stops when the editor could not start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "e2e/pty_session.h"
#include "support/shell_run.h"

namespace {

const std::string ozmin = std::string("'") + OZMIN_BINARY + "'";

// A repository with one file staged; git commit then runs with the editor named by
// the variable given (the others unset, so none of them wins instead).
std::string commit_script(const std::string& variable) {
    return "unset GIT_EDITOR VISUAL EDITOR; export GIT_CONFIG_NOSYSTEM=1; "
           "git init -q repo && cd repo && git config user.name 'Test User' && "
           "git config user.email test@example.com && printf 'text\\n' > file && "
           "git add file && " + variable + "=" + ozmin + " git commit";
}

std::string output_of(const std::string& command) { return run_shell(command).output; }

class GitEditor : public ::testing::Test {
protected:
    PtySession s;
    void TearDown() override { pty_stop(s); }
    void start(const std::string& script, const std::string& term = "xterm-256color") {
        PtyOptions o;
        o.program = "/bin/sh";
        o.args = {"-c", script};
        o.term = term;
        ASSERT_TRUE(pty_start(s, o));
    }
    std::string git(const std::string& arguments) {
        return output_of("git -C '" + s.directory + "/repo' " + arguments + " 2>/dev/null");
    }
};

TEST_F(GitEditor, CommitMessageWrittenInTheEditor) {
    for (const char* variable : {"GIT_EDITOR", "VISUAL", "EDITOR"}) {
        SCOPED_TRACE(variable);
        start(commit_script(variable));
        ASSERT_TRUE(pty_wait_for_text(s, "Please enter the commit message")) << pty_screen(s);
        EXPECT_TRUE(pty_wait_for_text(s, "COMMIT_EDITMSG")) << pty_screen(s);  // the buffer's name
        pty_wait_quiet(s);
        pty_send(s, std::string("Add the file via ") + variable);
        pty_send(s, "\x18\x13");  // ^X^S
        EXPECT_TRUE(pty_wait_for_text(s, "[Wrote")) << pty_screen(s);
        pty_send(s, "\x18\x03");  // ^X^C
        ASSERT_TRUE(pty_wait_exit(s, 10000)) << pty_screen(s);
        EXPECT_TRUE(WIFEXITED(s.wait_status) && WEXITSTATUS(s.wait_status) == 0)
            << s.wait_status << "\n" << pty_screen(s);
        EXPECT_EQ(git("log -1 --format=%s"), std::string("Add the file via ") + variable + "\n");
        EXPECT_EQ(git("log -1 --format=%an"), "Test User\n");
        EXPECT_EQ(git("status --porcelain"), "");
        pty_stop(s);
        s = PtySession{};
    }
}

// A repository that brings its own ozmin.rc: git starts the editor in it, the file's
// shell command is not run, the message line says why, and the commit goes on.
TEST_F(GitEditor, StartupFileOfTheRepositoryIsNotRun) {
    start("unset GIT_EDITOR VISUAL EDITOR; export GIT_CONFIG_NOSYSTEM=1; "
          "git init -q repo && cd repo && git config user.name 'Test User' && "
          "git config user.email test@example.com && "
          "printf 'shell-command \"touch ../rc-ran\"\\n' > ozmin.rc && "
          "git add ozmin.rc && GIT_EDITOR=" + ozmin + " git commit");
    ASSERT_TRUE(pty_wait_for_text(s, "Please enter the commit message")) << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "[Not run: ./ozmin.rc in this directory; start with @./ozmin.rc to run it]"))
        << pty_screen(s);
    EXPECT_EQ(output_of("ls '" + s.directory + "'"), "repo\n");  // no rc-ran beside it
    pty_send(s, "Add a startup file");
    pty_send(s, "\x18\x13\x18\x03");  // ^X^S ^X^C
    ASSERT_TRUE(pty_wait_exit(s, 10000)) << pty_screen(s);
    EXPECT_EQ(git("log -1 --format=%s"), "Add a startup file\n");
}

// Leaving without saving leaves the message empty: git, not the editor, refuses.
TEST_F(GitEditor, LeavingWithoutSavingMakesNoCommit) {
    start(commit_script("GIT_EDITOR"));
    ASSERT_TRUE(pty_wait_for_text(s, "Please enter the commit message")) << pty_screen(s);
    pty_wait_quiet(s);
    pty_send(s, "\x18\x03");
    ASSERT_TRUE(pty_wait_exit(s, 10000)) << pty_screen(s);
    EXPECT_TRUE(WIFEXITED(s.wait_status) && WEXITSTATUS(s.wait_status) != 0) << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "empty commit message")) << pty_screen(s);
    EXPECT_EQ(git("rev-parse -q --verify HEAD"), "");
}

// Giving up with ^U 1 ^X^C, as the manual page tells: even a message already saved
// makes no commit, since git takes status 1 as a failed edit.
TEST_F(GitEditor, LeavingWithStatusOneStopsTheCommit) {
    start(commit_script("GIT_EDITOR"));
    ASSERT_TRUE(pty_wait_for_text(s, "Please enter the commit message")) << pty_screen(s);
    pty_wait_quiet(s);
    pty_send(s, "A message saved, then given up");
    pty_send(s, "\x18\x13");  // ^X^S
    EXPECT_TRUE(pty_wait_for_text(s, "[Wrote")) << pty_screen(s);
    pty_send(s, "\x15" "1\x18\x03");  // ^U 1 ^X^C
    ASSERT_TRUE(pty_wait_exit(s, 10000)) << pty_screen(s);
    EXPECT_TRUE(WIFEXITED(s.wait_status) && WEXITSTATUS(s.wait_status) != 0) << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "Please supply the message", 1000)) << pty_screen(s);
    EXPECT_EQ(git("rev-parse -q --verify HEAD"), "");
}

// An editor that cannot start exits with status 1, and git stops without a commit.
TEST_F(GitEditor, EditorThatCannotStartStopsTheCommit) {
    start(commit_script("GIT_EDITOR"), "dumb");
    ASSERT_TRUE(pty_wait_exit(s, 10000)) << pty_screen(s);
    EXPECT_TRUE(WIFEXITED(s.wait_status) && WEXITSTATUS(s.wait_status) != 0) << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "cannot address the cursor")) << pty_screen(s);
    EXPECT_TRUE(pty_wait_for_text(s, "problem with the editor")) << pty_screen(s);
    EXPECT_EQ(git("rev-parse -q --verify HEAD"), "");
}

}  // namespace
