// Timing, child programs and memory figures shared by the benchmarks.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program with stdout to a file (or /dev/null), started directly (fork and
// exec, no shell); its exit status, or -1 when it did not exit.
inline int program_exit(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the program exited 0.
inline bool run_program(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    return program_exit(argv, out) == 0;
}

// A field of /proc/self/status or smaps_rollup in kB ("VmHWM", "AnonHugePages").
inline long proc_kb(const char* file, const char* field) {
    std::ifstream in(file);
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}
