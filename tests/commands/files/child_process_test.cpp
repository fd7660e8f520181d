// Children start clean (descriptors, signals), are waited for and reaped, and their
// ends are told apart; the command interpreter takes any text as one command line.
#include "commands/files/child_process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "commands/files/captured_text.h"
#include "services/files/file_test_support.h"
#include "commands/files/temp_file.h"

namespace {

// Runs the described child with its standard output (and error) captured.
std::string output_of(ChildSpec spec, ChildResult* result = nullptr) {
    TempFile out;
    EXPECT_TRUE(out);
    spec.standard = {-1, out.fd.fd, out.fd.fd};
    ChildResult r = run_child(spec);
    if (result) *result = r;
    std::string bytes;
    EXPECT_EQ(read_whole_file(out.fd.fd, bytes), "");
    return bytes;
}

ChildSpec shell(std::string_view text) {
    ChildSpec spec = shell_command_spec(text);
    return spec;
}

// Sets a disposition for the test's length.
struct Disposition {
    int signal_number;
    struct sigaction old {};
    Disposition(int s, void (*handler)(int)) : signal_number(s) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, &old);
    }
    ~Disposition() { sigaction(signal_number, &old, nullptr); }
};

// Temporary files go to a directory of the test's own, whatever TMPDIR and TMP hold.
class ChildProcess : public ::testing::Test {
protected:
    ScratchDir temp;
    SavedVariable tmpdir{"TMPDIR", temp.path};
};

volatile sig_atomic_t interrupts = 0;
void count_interrupt(int) { interrupts = interrupts + 1; }

TEST_F(ChildProcess, TheChildGetsOnlyTheThreeStandardDescriptors) {
    int stray = ::open("/dev/null", O_RDONLY);  // not close-on-exec
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ChildResult r;
    // 3 is the directory the shell reads for the pattern.
    EXPECT_EQ(output_of(shell("cd /proc/self/fd && echo *"), &r), "0 1 2 3\n");
    EXPECT_TRUE(child_succeeded(r));
    ::close(stray);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

TEST_F(ChildProcess, TheChildGetsEverySignalAtItsDefaultAndNoneBlocked) {
    Disposition pipe_ignored(SIGPIPE, SIG_IGN), int_ignored(SIGINT, SIG_IGN),
        quit_ignored(SIGQUIT, SIG_IGN), stop_ignored(SIGTSTP, SIG_IGN), hup_caught(SIGHUP, count_interrupt);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGWINCH);
    sigprocmask(SIG_BLOCK, &block, &old);
    ChildSpec spec;
    spec.programs = {"/bin/grep"};
    spec.arguments = {"-E", "^Sig(Blk|Ign)", "/proc/self/status"};
    std::string status = output_of(spec);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(status,
              "SigBlk:\t0000000000000000\n"
              "SigIgn:\t0000000000000000\n");
}

TEST_F(ChildProcess, StandardDescriptorsMayBeSharedAndInputMayBeNothing) {
    // cat gets the end of input at once; output and error land in one file in order.
    EXPECT_EQ(output_of(shell("echo out; echo err >&2; cat; echo end")), "out\nerr\nend\n");
}

TEST_F(ChildProcess, EndsAreToldApart) {
    struct Case {
        std::string_view text;
        bool succeeded;
        std::string outcome;
    };
    const Case cases[] = {
        {"true", true, ""},
        {"exit 3", false, "exit status 3"},
        {"kill -9 $$", false, "killed by signal 9 (Killed)"},
        {"no-such-command-anywhere 2>/dev/null", false, "exit status 127"},
    };
    for (const Case& c : cases) {
        ChildResult r;
        output_of(shell(c.text), &r);
        EXPECT_TRUE(r.started) << c.text;
        EXPECT_EQ(child_succeeded(r), c.succeeded) << c.text;
        EXPECT_EQ(child_outcome_text(r), c.outcome) << c.text;
    }
    ChildSpec missing;
    missing.programs = {"/no/such/program", "/neither/this"};
    ChildResult r = run_child(missing);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(child_outcome_text(r), "cannot run: No such file or directory");
    ChildSpec not_executable;
    not_executable.programs = {"/etc/passwd"};
    EXPECT_EQ(child_outcome_text(run_child(not_executable)), "cannot run: Permission denied");
}

TEST_F(ChildProcess, ChildrenAreReaped) {
    output_of(shell("exit 1"));
    output_of(shell("kill -TERM $$"));
    int status;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // An editor started with SIGCHLD ignored still sees how its children end.
    Disposition ignored(SIGCHLD, SIG_IGN);
    ChildResult r;
    output_of(shell("exit 3"), &r);
    EXPECT_EQ(child_outcome_text(r), "exit status 3");
    struct sigaction now {};
    sigaction(SIGCHLD, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST_F(ChildProcess, InterruptsTypedForTheChildDoNotReachTheEditor) {
    // The whole foreground group gets ^C; while it waits the editor ignores it, and
    // afterwards its own handler is back.
    Disposition caught(SIGINT, count_interrupt), quit_caught(SIGQUIT, count_interrupt);
    interrupts = 0;
    ChildResult r;
    output_of(shell("kill -INT $PPID; kill -QUIT $PPID; exit 4"), &r);
    EXPECT_EQ(child_outcome_text(r), "exit status 4");
    EXPECT_EQ(interrupts, 0);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, count_interrupt);
    raise(SIGINT);
    EXPECT_EQ(interrupts, 1);
}

TEST_F(ChildProcess, TheShellTakesAnyTextAsOneCommandLine) {
    // A text that looks like options is still a command line.
    EXPECT_EQ(output_of(shell("-e 2>/dev/null; echo ran")), "ran\n");
    EXPECT_EQ(output_of(shell("+x 2>/dev/null; echo ran")), "ran\n");
    // The text reaches the shell whole: its quoting is the shell's.
    EXPECT_EQ(output_of(shell("printf '%s|' a\\ b 'c;d' '$e' \"f'g\"")), "a b|c;d|$e|f'g|");
    const char* saved = std::getenv("SHELL");
    std::string old = saved ? saved : "";
    // A SHELL that cannot be started gives way to /bin/sh.
    setenv("SHELL", "/no/such/shell", 1);
    ChildResult r;
    EXPECT_EQ(output_of(shell("echo fallback"), &r), "fallback\n");
    EXPECT_TRUE(child_succeeded(r));
    setenv("SHELL", "", 1);
    EXPECT_EQ(output_of(shell("echo empty")), "empty\n");
    EXPECT_EQ(interactive_shell_spec().programs.back(), "/bin/sh");
    EXPECT_TRUE(interactive_shell_spec().arguments.empty());
    if (saved) setenv("SHELL", old.c_str(), 1);
    else unsetenv("SHELL");
}

}  // namespace
