// The real editor hands its terminal to shell commands, pipes and filters and takes
// it back: after each command the screen is the editor's again and keys work.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/editor_fixture.h"

namespace {

std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory of the test's own, outside the session's (made before the editor starts).
struct OwnDirectory {
    std::string path;
    OwnDirectory() {
        char name[] = "/tmp/ozmin-shell-e2e-XXXXXX";
        path = mkdtemp(name);
    }
    ~OwnDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

class Shell : public PtyEditorFixture {
protected:
    // Types a command's key and its reply, and waits until `shown` is on the screen.
    void command(std::string_view key, std::string_view reply, std::string_view shown) {
        keys(key);
        keys(std::string(reply) + "\r");
        EXPECT_TRUE(pty_wait_for_text(s, shown, 10000)) << pty_screen(s);
        pty_wait_quiet(s);
    }
    std::string path(const std::string& name) { return s.directory + "/" + name; }
    // Starts on the file `name` holding `text`.
    void start_on(const std::string& name, const std::string& text) {
        PtyOptions o;
        o.args = {name};
        o.files = {{name, text}};
        start(o);
    }
    // Starts on notes.txt ("kept") with SHELL a script at `shell` that runs `body`.
    void start_with_shell(const std::string& shell, const std::string& body) {
        std::ofstream(shell) << "#!/bin/sh\n" << body;
        chmod(shell.c_str(), 0755);
        PtyOptions o;
        o.args = {"notes.txt"};
        o.files = {{"notes.txt", "kept\n"}};
        o.environment = {{"SHELL", shell}};
        start(o);
    }
    // The editor's screen: its own screen, mouse reports on, and the current
    // window's mode line naming the buffer.
    void expect_editor_screen(std::string_view buffer_name) {
        EXPECT_TRUE(s.altscreen);
        EXPECT_NE(s.mouse_mode, 0);
        std::string wanted = std::string(") == ") + std::string(buffer_name) + " ==";
        bool found = false;
        for (int r = 0; r < s.rows; ++r)
            found = found || (pty_row(s, r).rfind("=", 0) == 0 && pty_row(s, r).find(wanted) != std::string::npos);
        EXPECT_TRUE(found) << pty_screen(s);
    }
};

TEST_F(Shell, ShellCommandGetsTheTerminalInItsNormalModesAndGivesItBack) {
    start_on("a.txt", "first\nsecond\n");
    size_t before = s.output.size();
    // The descriptors are listed from a second shell that redirects nothing itself:
    // a shell keeps copies of those it redirects (dash at 10), which are not the editor's.
    command("\x18!",
            "stty -a > modes; grep -E '^Sig(Blk|Ign)' /proc/self/status > signals; "
            "sh -c 'ls /proc/$$/fd; true' > fds; echo hello from the child",
            "[End]");
    // The user's own screen, no mouse reports, the output and the pause.
    EXPECT_FALSE(s.altscreen);
    EXPECT_EQ(s.mouse_mode, 0);
    EXPECT_TRUE(pty_wait_for_text(s, "hello from the child")) << pty_screen(s);
    EXPECT_NE(s.output.find("\x1b[?1049l", before), std::string::npos);
    std::istringstream modes(file_text(path("modes")));
    std::vector<std::string> words;
    for (std::string w; modes >> w;) words.push_back(w);
    for (std::string_view mode : {"icanon", "echo", "isig", "iexten", "icrnl", "opost", "ixon"})
        EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode;
    EXPECT_EQ(file_text(path("signals")), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    EXPECT_EQ(file_text(path("fds")), "0\n1\n2\n");
    // Any key: the editor's screen is back, the key is not typed into the text.
    keys("x");
    EXPECT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
    pty_wait_quiet(s);
    expect_editor_screen("a.txt");
    EXPECT_EQ(pty_row(s, 0), "first");
    EXPECT_EQ(pty_row(s, 1), "second");
    EXPECT_EQ(pty_row(s, 23), "");
    termios t = pty_modes(s);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    keys("abc");
    EXPECT_EQ(pty_row(s, 0), "abcfirst");
}

TEST_F(Shell, FilterThroughSortAndTrAndUndo) {
    start_on("fruit.txt", "pear\napple\nfig\n");
    command("\x18#", "sort", "[Filtered 3 lines]");
    expect_editor_screen("fruit.txt");
    EXPECT_EQ(pty_row(s, 0), "apple");
    EXPECT_EQ(pty_row(s, 1), "fig");
    EXPECT_EQ(pty_row(s, 2), "pear");
    EXPECT_EQ(pty_row(s, 22).rfind("=*==", 0), 0u) << pty_row(s, 22);
    command("\x18#", "tr a-z A-Z", "[Filtered 3 lines]");
    EXPECT_EQ(pty_row(s, 0), "APPLE");
    EXPECT_EQ(pty_row(s, 2), "PEAR");
    keys("\x1f");  // undo
    EXPECT_EQ(pty_row(s, 0), "apple");
    EXPECT_EQ(pty_row(s, 2), "pear");
    keys("\x18\x13");  // save
    EXPECT_TRUE(pty_wait_for_text(s, "[Wrote 3 lines]")) << pty_screen(s);
    EXPECT_EQ(file_text(path("fruit.txt")), "apple\nfig\npear\n");
}

TEST_F(Shell, AFailingFilterChangesNothingAndSaysWhy) {
    start_on("fruit.txt", "pear\napple\n");
    command("\x18#", "sort; exit 3", "[Execution failed: exit status 3]");
    expect_editor_screen("fruit.txt");
    EXPECT_EQ(pty_row(s, 0), "pear");
    EXPECT_EQ(pty_row(s, 1), "apple");
    EXPECT_EQ(pty_row(s, 22).rfind("====", 0), 0u) << pty_row(s, 22);
    command("\x18#", "no-such-filter", "[Execution failed: exit status 127");
    EXPECT_EQ(pty_row(s, 0), "pear");
    keys("z");
    EXPECT_EQ(pty_row(s, 0), "zpear");
}

TEST_F(Shell, ControlCStopsAHangingFilterAndNotTheEditor) {
    start_on("fruit.txt", "pear\napple\n");
    keys("\x18#");
    keys("sleep 60; sort\r");
    pty_wait_quiet(s, 300);
    keys("\x03");
    EXPECT_TRUE(pty_wait_for_text(s, "[Execution failed: killed by signal 2")) << pty_screen(s);
    pty_wait_quiet(s);
    EXPECT_FALSE(s.exited);
    expect_editor_screen("fruit.txt");
    EXPECT_EQ(pty_row(s, 0), "pear");
    EXPECT_EQ(pty_row(s, 1), "apple");
    keys("q");
    EXPECT_EQ(pty_row(s, 0), "qpear");
}

TEST_F(Shell, NamesWithEveryAwkwardCharacterRunNothingElse) {
    // Leading dash, blanks, both quotes, $, ;, a backslash and command substitutions.
    const std::string awkward = "-x a'b\"c$HOME;touch pwned;`touch pwned2`\\ $(touch pwned3)";
    OwnDirectory own;
    std::string temp = own.path + "/" + awkward;
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    PtyOptions o;
    o.args = {"./" + awkward + ".txt"};
    o.files = {{awkward + ".txt", "b\na\n"}};
    o.environment = {{"TMPDIR", temp}};
    start(o);
    command("\x18#", "sort", "[Filtered 2 lines]");
    EXPECT_EQ(pty_row(s, 0), "a");
    EXPECT_EQ(pty_row(s, 1), "b");
    keys("\x18\x13");
    EXPECT_TRUE(pty_wait_for_text(s, "[Wrote 2 lines]")) << pty_screen(s);
    EXPECT_EQ(file_text(path(awkward + ".txt")), "a\nb\n");
    command("\x18@", "echo ok", "[Output: 1 line]");
    EXPECT_EQ(pty_row(s, 0), "ok");
    // Nothing was run from the names, and no temporary file stayed.
    for (std::string_view name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(std::filesystem::exists(path(std::string(name)))) << name;
        EXPECT_FALSE(std::filesystem::exists(own.path + "/" + std::string(name))) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(Shell, ALargeOutputIsCapturedWhole) {
    start();
    command("\x18@", "seq 1 300000", "[Output: 300000 lines]");
    expect_editor_screen("command");
    EXPECT_EQ(pty_row(s, 0), "1");
    keys("\x1b>");  // end of the buffer
    bool found = false;
    for (int r = 0; r < 11; ++r) found = found || pty_row(s, r) == "300000";
    EXPECT_TRUE(found) << pty_screen(s);
    keys("\x18" "1");  // one window again, and the key works
    EXPECT_EQ(pty_row(s, 22).rfind("==== OzminWrite 4.00 (VIEW) == command ==", 0), 0u) << pty_screen(s);
}

TEST_F(Shell, IShellWithAShellThatExitsAtOnce) {
    OwnDirectory own;
    start_with_shell(own.path + "/quick-shell", "stty -a > '" + own.path + "/shell-modes'\n");
    size_t before = s.output.size();
    keys("\x18" "C");
    EXPECT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
    pty_wait_quiet(s);
    // The shell had the user's screen and modes.
    EXPECT_NE(s.output.find("\x1b[?1049l", before), std::string::npos);
    EXPECT_NE(file_text(own.path + "/shell-modes").find(" icanon"), std::string::npos);
    expect_editor_screen("notes.txt");
    EXPECT_EQ(pty_row(s, 0), "kept");
    keys("new ");
    EXPECT_EQ(pty_row(s, 0), "new kept");
}

TEST_F(Shell, AResizeWhileTheShellRunsIsLaidOutAfter) {
    OwnDirectory own;
    start_with_shell(own.path + "/slow-shell", "touch '" + own.path + "/started'; sleep 1\n");
    pty_send(s, "\x18" "C");
    for (int i = 0; i < 250 && !std::filesystem::exists(own.path + "/started"); ++i) pty_pump(s, 20);
    pty_resize(s, 30, 100);
    EXPECT_TRUE(pty_wait_for_text(s, "OzminWrite", 5000)) << pty_screen(s);
    pty_wait_quiet(s, 300);
    expect_editor_screen("notes.txt");
    EXPECT_EQ(pty_row(s, 28).rfind("==== OzminWrite", 0), 0u) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 28).size(), 100u);
    keys("x");
    EXPECT_EQ(pty_row(s, 0), "xkept");
}

TEST_F(Shell, APipedCommandHasTheTerminalInItsNormalModes) {
    start();
    command("\x18@", "stty -a < /dev/tty", "[Output:");
    std::string all = pty_screen(s);
    EXPECT_NE(all.find(" icanon"), std::string::npos) << all;
    EXPECT_EQ(all.find("-icanon"), std::string::npos) << all;
    expect_editor_screen("command");
}

}  // namespace
