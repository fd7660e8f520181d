// Running another program: fork, a clean start for the child, execv, and the wait.
#include "commands/files/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd, -1));
    return *this;
}

UniqueFd::~UniqueFd() { reset(); }

void UniqueFd::reset(int descriptor) {
    if (fd >= 0) ::close(fd);
    fd = descriptor;
}

namespace {

// SIGINT and SIGQUIT typed at the terminal reach the whole foreground group: while
// the child runs they are its business, not a reason for the editor to end. SIGCHLD
// is at its default, even when whoever started the editor ignored it: otherwise
// the child would be reaped unseen and its exit status lost.
struct WaitSignals {
    struct sigaction old_int {}, old_quit {}, old_child {};
    WaitSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGCHLD, &dfl, &old_child);
    }
    ~WaitSignals() {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        sigaction(SIGCHLD, &old_child, nullptr);
    }
    WaitSignals(const WaitSignals&) = delete;
    WaitSignals& operator=(const WaitSignals&) = delete;
};

// Every signal blocked around fork, so no handler of the editor runs in the child
// before the child has put the defaults back.
struct ForkMask {
    sigset_t old;
    ForkMask() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_SETMASK, &all, &old);
    }
    ~ForkMask() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    ForkMask(const ForkMask&) = delete;
    ForkMask& operator=(const ForkMask&) = delete;
};

// The argument vectors, built before fork: the child may only make
// async-signal-safe calls.
struct ExecPlan {
    std::vector<std::vector<std::string>> argvs;
    std::vector<std::vector<char*>> pointers;
    int null_fd = -1;
    int highest_fd = 1024;  // closed up to here when close_range is missing
};

[[noreturn]] void child_start(const ChildSpec& spec, const ExecPlan& plan, int report_fd) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (s == SIGKILL || s == SIGSTOP) continue;
        sigaction(s, &dfl, nullptr);
    }
    // Copies at 3 and up first, so that one standard descriptor can serve as another
    // without being overwritten.
    int copies[3];
    for (int i = 0; i < 3; ++i) {
        int from = spec.standard[i] >= 0 ? spec.standard[i] : plan.null_fd;
        copies[i] = from >= 0 ? fcntl(from, F_DUPFD, 3) : -1;
    }
    for (int i = 0; i < 3; ++i) {
        if (copies[i] >= 0) dup2(copies[i], i);
        else ::close(i);
    }
    int report = fcntl(report_fd, F_DUPFD_CLOEXEC, 3);
    // Nothing of the editor but the three: close everything else except the report
    // pipe, which closes itself at exec.
    for (int fd = 3; fd < report; ++fd) ::close(fd);
    if (close_range(static_cast<unsigned>(report) + 1, ~0U, 0) != 0)
        for (int fd = report + 1; fd <= plan.highest_fd; ++fd) ::close(fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = ENOENT;
    for (size_t i = 0; i < spec.programs.size(); ++i) {
        execv(spec.programs[i].c_str(), plan.pointers[i].data());
        error = errno;
    }
    ssize_t written = write(report, &error, sizeof error);
    (void)written;
    _exit(127);
}

}  // namespace

ChildResult run_child(const ChildSpec& spec) {
    ChildResult result;
    if (spec.programs.empty()) {
        result.error = ENOENT;
        return result;
    }
    ExecPlan plan;
    for (const std::string& program : spec.programs) {
        std::vector<std::string> argv;
        argv.push_back(spec.name.empty() ? program : spec.name);
        argv.insert(argv.end(), spec.arguments.begin(), spec.arguments.end());
        plan.argvs.push_back(std::move(argv));
    }
    for (auto& argv : plan.argvs) {
        std::vector<char*> p;
        for (std::string& a : argv) p.push_back(a.data());
        p.push_back(nullptr);
        plan.pointers.push_back(std::move(p));
    }
    UniqueFd null_fd;
    for (int fd : spec.standard)
        if (fd < 0 && !null_fd) null_fd.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
    plan.null_fd = null_fd.fd;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        plan.highest_fd = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    UniqueFd report_read(report[0]), report_write(report[1]);

    WaitSignals ignoring;
    pid_t pid;
    {
        ForkMask masked;
        pid = fork();
        if (pid == 0) child_start(spec, plan, report_write.fd);
    }
    if (pid < 0) {
        result.error = errno;
        return result;
    }
    report_write.reset();
    int exec_error = 0;
    ssize_t got;
    while ((got = read(report_read.fd, &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    int status = 0;
    int wait_error = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            wait_error = errno;
            break;
        }
    }
    if (got == static_cast<ssize_t>(sizeof exec_error) || wait_error) {
        // A child whose end was not seen has not succeeded.
        result.error = wait_error ? wait_error : exec_error;
        return result;
    }
    result.started = true;
    result.status = status;
    return result;
}

bool child_succeeded(const ChildResult& result) {
    return result.started && WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
}

std::string child_outcome_text(const ChildResult& result) {
    if (!result.started) return std::string("cannot run: ") + std::strerror(result.error);
    if (WIFEXITED(result.status)) {
        int code = WEXITSTATUS(result.status);
        return code == 0 ? std::string() : "exit status " + std::to_string(code);
    }
    if (WIFSIGNALED(result.status)) {
        int sig = WTERMSIG(result.status);
        const char* name = strsignal(sig);
        return "killed by signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "");
    }
    return "ended abnormally";
}

namespace {

std::vector<std::string> shell_programs() {
    std::vector<std::string> programs;
    const char* shell = std::getenv("SHELL");
    if (shell && *shell && std::strcmp(shell, "/bin/sh") != 0) programs.push_back(shell);
    programs.push_back("/bin/sh");
    return programs;
}

}  // namespace

ChildSpec shell_command_spec(std::string_view text) {
    ChildSpec spec;
    spec.programs = shell_programs();
    // A text that starts like an option would be taken as one by the shell; a
    // leading blank changes nothing in what it runs.
    std::string line(text);
    if (!line.empty() && (line[0] == '-' || line[0] == '+')) line.insert(0, 1, ' ');
    spec.arguments = {"-c", line};
    return spec;
}

ChildSpec interactive_shell_spec() {
    ChildSpec spec;
    spec.programs = shell_programs();
    return spec;
}
