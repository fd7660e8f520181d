// Running another program and waiting for it. The child gets the three standard
// descriptors it is given and no other descriptor of the editor, every signal at
// its default disposition and none blocked; the editor ignores SIGINT and SIGQUIT
// while it waits (they are the child's, typed at its terminal) and always reaps it.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A descriptor closed when its owner goes.
struct UniqueFd {
    int fd = -1;
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : fd(descriptor) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    void reset(int descriptor = -1);
    explicit operator bool() const { return fd >= 0; }
};

struct ChildSpec {
    // Paths tried in order with execv; the first that starts runs.
    std::vector<std::string> programs;
    // argv[0] as the child sees it; empty: the path that is executed.
    std::string name;
    std::vector<std::string> arguments;  // argv[1...]
    // What becomes the child's standard input, output and error: descriptors of
    // the editor (the same one may serve twice); -1 gives /dev/null.
    std::array<int, 3> standard = {0, 1, 2};
};

struct ChildResult {
    bool started = false;  // a program was executed and has been waited for
    int error = 0;         // errno of the fork or of the last exec when !started
    int status = 0;        // wait status when started
};

ChildResult run_child(const ChildSpec& spec);
// Started and ended with exit status 0.
bool child_succeeded(const ChildResult& result);
// "exit status 2", "killed by signal 9 (Killed)", "cannot run: No such file or
// directory"; empty for a success.
std::string child_outcome_text(const ChildResult& result);

// The command interpreter running one command line: "$SHELL -c TEXT", or
// "/bin/sh -c TEXT" when SHELL is unset, empty or cannot be started.
ChildSpec shell_command_spec(std::string_view text);
// The interactive command interpreter: $SHELL (or /bin/sh) without arguments.
ChildSpec interactive_shell_spec();
