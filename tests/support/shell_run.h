// Runs a shell command for a test and collects what it writes to standard output.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellRun {
    int status = -1;     // the exit status; -1 when it could not run or did not exit
    std::string output;  // standard output (add " 2>&1" to the command for the errors too)
};

inline ShellRun run_shell(const std::string& command) {
    ShellRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
