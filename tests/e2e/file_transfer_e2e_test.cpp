// The real editor saving a large file while keys and signals arrive: the terminal
// stays raw, nothing is echoed, and no signal ends the save half way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"

namespace {

// Big enough that a save takes a good fraction of a second.
std::string big_text() {
    std::string text;
    for (int i = 0; i < 300000; ++i) text += "line " + std::to_string(i) + " " + std::string(90, 'x') + "\n";
    return text;
}

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

ino_t inode_of(const std::string& name) {
    struct stat st{};
    return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool is_stopped(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(f, stat);
    size_t close_paren = stat.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < stat.size() &&
           (stat[close_paren + 2] == 'T' || stat[close_paren + 2] == 't');
}

class FileTransfer : public ::testing::Test {
protected:
    PtySession s;
    const std::string text = big_text();
    void start(std::vector<std::pair<std::string, std::string>> files, std::vector<std::string> args) {
        PtyOptions o;
        o.files = std::move(files);
        o.args = std::move(args);
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite", 20000)) << pty_screen(s);
        ASSERT_TRUE(pty_wait_for_text(s, "[Read 300000 lines]", 20000)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
};

TEST_F(FileTransfer, SignalKeysTypedDuringASaveAreOnlyKeys) {
    struct Case {
        const char* label;
        char key;
        const char* echo;  // what a terminal in its normal modes would echo
    } cases[] = {
        {"^C (interrupt)", '\x03', "^C"},
        {"^\\ (quit)", '\x1c', "^\\"},
        {"^Z (suspend)", '\x1a', "^Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pty_stop(s);
        s = PtySession{};
        start({{"big.txt", text}}, {"big.txt"});
        pty_send(s, "Q");  // a change, so that the save writes
        ASSERT_TRUE(pty_wait_for_text(s, "Qline 0 ")) << pty_screen(s);
        size_t from = s.output.size();
        pty_send(s, "\x18\x13");  // ^X^S
        // The key, and ^G (which a terminal in its normal modes echoes, and which
        // leaves the search prompt that ^\ opens), again and again until the save is
        // over, watching the terminal's modes meanwhile.
        bool cooked = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The save is over when the new file has replaced the old one.
        std::string file = s.directory + "/big.txt";
        auto replaced = [&, before = inode_of(file)] { return inode_of(file) != before; };
        while (!s.exited && !replaced() && std::chrono::steady_clock::now() < end) {
            pty_send(s, std::string{c.key, '\x07'});
            cooked |= (pty_modes(s).c_lflag & (ISIG | ECHO | ICANON)) != 0;
            if (is_stopped(s.pid)) break;
            pty_pump(s, 2);
        }
        EXPECT_FALSE(cooked) << "the terminal left raw mode during the save";
        std::string during = s.output.substr(from);
        EXPECT_EQ(during.find(c.echo), std::string::npos) << "the key was echoed";
        EXPECT_EQ(during.find("^G"), std::string::npos) << "typed keys were echoed";
        bool stopped = is_stopped(s.pid);
        EXPECT_FALSE(s.exited) << "the editor ended during the save";
        EXPECT_FALSE(stopped) << "the editor was stopped during the save";
        if (s.exited || stopped) continue;
        EXPECT_TRUE(replaced()) << pty_screen(s);
        EXPECT_TRUE(pty_wait_quiet(s, 300, 30000));
        EXPECT_EQ(contents(file), "Q" + text);
        // Still editing.
        pty_wait_quiet(s);
        pty_send(s, "\x02Z");  // ^B back over whatever the keys did, then a letter
        EXPECT_TRUE(pty_wait_for_text(s, "Z")) << pty_screen(s);
        EXPECT_FALSE(s.exited);
    }
}

TEST_F(FileTransfer, SignalKeysTypedDuringAReadAreOnlyKeys) {
    start({{"big.txt", text}, {"copy.txt", text}}, {"big.txt"});
    size_t from = s.output.size();
    pty_send(s, "\x18\x06" "copy.txt\r");  // ^X^F
    bool cooked = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (!s.exited && !is_stopped(s.pid) && std::chrono::steady_clock::now() < end) {
        pty_send(s, "\x03\x1c\x07\x1a\x07");  // ^G leaves the prompt ^\ opens
        cooked |= (pty_modes(s).c_lflag & (ISIG | ECHO | ICANON)) != 0;
        pty_pump(s, 2);
    }
    EXPECT_FALSE(cooked) << "the terminal left raw mode during the read";
    EXPECT_EQ(s.output.find("^C", from), std::string::npos) << "typed keys were echoed";
    EXPECT_EQ(s.output.find("^G", from), std::string::npos) << "typed keys were echoed";
    bool stopped = is_stopped(s.pid);
    EXPECT_FALSE(stopped) << "the editor was stopped during the read";
    kill(s.pid, SIGCONT);
    ASSERT_FALSE(s.exited) << "the editor ended during the read";
    ASSERT_TRUE(pty_wait_quiet(s, 300, 30000));
    EXPECT_NE(pty_row(s, 22).find("== copy.txt =="), std::string::npos) << pty_screen(s);
}

// A file with two names is rewritten in place; an interrupt sent from outside
// while that goes on waits until the file is whole, and then ends the editor.
TEST_F(FileTransfer, InterruptFromOutsideWaitsUntilTheFileIsWhole) {
    start({{"big.txt", text}}, {"big.txt"});
    ASSERT_EQ(link((s.directory + "/big.txt").c_str(), (s.directory + "/twin.txt").c_str()), 0);
    // The new text is shorter: until the end of the rewrite the old tail is still there.
    pty_send(s, "\x0b\x0b");  // ^K^K: the first line goes
    ASSERT_TRUE(pty_wait_for_text(s, "=*==")) << pty_screen(s);
    size_t before = s.output.size();
    pty_send(s, "\x18\x13");
    // The message as written, not the screen: on a loaded machine "[Wrote ...]" may come
    // in the same read and replace it before the screen is looked at.
    for (int waited = 0; s.output.find("[Writing...]", before) == std::string::npos && waited < 10000; waited += 10)
        pty_pump(s, 10);
    ASSERT_NE(s.output.find("[Writing...]", before), std::string::npos) << pty_screen(s);
    kill(s.pid, SIGINT);
    ASSERT_TRUE(pty_wait_exit(s, 30000));
    EXPECT_TRUE(WIFSIGNALED(s.wait_status) && WTERMSIG(s.wait_status) == SIGINT);
    EXPECT_TRUE(contents(s.directory + "/twin.txt") == text.substr(text.find('\n') + 1))
        << "the file was left part rewritten";
    struct stat st{};
    ASSERT_EQ(stat((s.directory + "/big.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(s.directory)) names += e.path().filename().string() + " ";
    EXPECT_TRUE(names == "big.txt twin.txt " || names == "twin.txt big.txt ") << names;
}

}  // namespace
