// The real editor ended by a signal: every changed buffer is in a recovery file, the
// originals are untouched, the terminal is given back and standard error says where.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pty_session.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

unsigned mode_of(const std::string& name) {
    struct stat st{};
    return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The names in a directory, sorted, blank-separated.
std::string names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

// The process is gone, or a zombie nobody has reaped yet.
bool ended(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(f, stat);
    size_t close_paren = stat.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < stat.size() && stat[close_paren + 2] == 'Z';
}

class EmergencySave : public ::testing::Test {
protected:
    PtySession s;
    void start(PtyOptions o, std::string_view ready = "OzminWrite") {
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, ready, 20000)) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
    void keys(std::string_view bytes) {
        size_t before = s.output.size();
        pty_send(s, bytes);
        for (int i = 0; i < 50 && s.output.size() == before; ++i) pty_pump(s, 20);
        pty_wait_quiet(s);
    }
    std::string path(const std::string& name) { return s.directory + "/" + name; }
    // What the editor wrote after it left the alternate screen.
    std::string after_screen() {
        size_t at = s.output.rfind("\x1b[?1049l");
        return at == std::string::npos ? std::string() : s.output.substr(at);
    }
    void expect_terminal_given_back() {
        EXPECT_TRUE(pty_same_modes(pty_modes(s), s.initial_modes));
        EXPECT_FALSE(s.altscreen);
        EXPECT_EQ(s.mouse_mode, 0);
        EXPECT_TRUE(s.cursor_visible);
    }
    // notes.txt changed, and a buffer "scratch" without a file.
    void two_changed_buffers() {
        PtyOptions o;
        o.files = {{"notes.txt", "old text\n"}};
        o.args = {"notes.txt"};
        start(o);
        keys("new ");
        ASSERT_TRUE(pty_wait_for_text(s, "new old text")) << pty_screen(s);
        keys("\x18" "b");
        keys("scratch\r");
        keys("first line\rsecond");
        ASSERT_TRUE(pty_wait_for_text(s, "== scratch ==")) << pty_screen(s);
    }
};

TEST_F(EmergencySave, HangupAndTerminateSaveEveryChangedBuffer) {
    for (int sig : {SIGHUP, SIGTERM, SIGUSR1, SIGXCPU}) {
        SCOPED_TRACE(sig);
        pty_stop(s);
        s = PtySession{};
        two_changed_buffers();
        kill(s.pid, sig);
        ASSERT_TRUE(pty_wait_exit(s, 10000));
        ASSERT_TRUE(WIFSIGNALED(s.wait_status));
        EXPECT_EQ(WTERMSIG(s.wait_status), sig);
        expect_terminal_given_back();
        EXPECT_EQ(contents(path("notes.txt")), "old text\n");
        EXPECT_EQ(contents(path("notes.txt.save")), "new old text\n");
        EXPECT_EQ(contents(path("scratch.save")), "first line\nsecond\n");
        EXPECT_EQ(mode_of(path("notes.txt.save")), 0600u);
        EXPECT_EQ(mode_of(path("scratch.save")), 0600u);
        EXPECT_EQ(names_in(s.directory), "notes.txt notes.txt.save scratch.save ");
        std::string told = after_screen();
        std::string name = std::string("SIG") + sigabbrev_np(sig);
        EXPECT_NE(told.find("ozmin: ended by " + name + "; the changed buffers are saved:"), std::string::npos) << told;
        EXPECT_NE(told.find("\"notes.txt\" in " + path("notes.txt.save")), std::string::npos) << told;
        EXPECT_NE(told.find("\"scratch\" in " + path("scratch.save")), std::string::npos) << told;
        EXPECT_EQ(told.find("\"main\""), std::string::npos) << told;  // unchanged
    }
}

TEST_F(EmergencySave, UnchangedEditorWritesNothing) {
    PtyOptions o;
    o.files = {{"notes.txt", "old text\n"}};
    o.args = {"notes.txt"};
    start(o);
    keys("\x0e\x06");  // moving changes nothing
    kill(s.pid, SIGHUP);
    ASSERT_TRUE(pty_wait_exit(s, 10000));
    EXPECT_TRUE(WIFSIGNALED(s.wait_status));
    expect_terminal_given_back();
    EXPECT_EQ(names_in(s.directory), "notes.txt ");
    EXPECT_EQ(after_screen().find("ozmin:"), std::string::npos) << after_screen();
}

// A recovery file never replaces one that is there: the next number is taken.
TEST_F(EmergencySave, ExistingRecoveryFilesAreKept) {
    PtyOptions o;
    o.files = {{"notes.txt", "old\n"}, {"notes.txt.save", "earlier\n"}, {"notes.txt.save.1", "earlier 1\n"}};
    o.args = {"notes.txt"};
    start(o);
    keys("x");
    kill(s.pid, SIGTERM);
    ASSERT_TRUE(pty_wait_exit(s, 10000));
    EXPECT_EQ(contents(path("notes.txt.save")), "earlier\n");
    EXPECT_EQ(contents(path("notes.txt.save.1")), "earlier 1\n");
    EXPECT_EQ(contents(path("notes.txt.save.2")), "xold\n");
    EXPECT_NE(after_screen().find("in " + path("notes.txt.save.2")), std::string::npos) << after_screen();
}

// More signals while the recovery file is written change nothing: it is complete,
// and there is one.
TEST_F(EmergencySave, MoreHangupsDuringTheSaveDoNotSpoilIt) {
    std::string text;
    for (int i = 0; i < 400000; ++i) text += "line " + std::to_string(i) + " " + std::string(90, 'x') + "\n";
    PtyOptions o;
    o.files = {{"big.txt", text}};
    o.args = {"big.txt"};
    start(o, "[Read 400000 lines]");
    keys("Q");
    ASSERT_TRUE(pty_wait_for_text(s, "Qline 0 ")) << pty_screen(s);
    kill(s.pid, SIGHUP);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int sent = 0;
    while (!s.exited && std::chrono::steady_clock::now() < end) {
        kill(s.pid, sent++ % 2 ? SIGHUP : SIGTERM);
        pty_pump(s, 1);
    }
    ASSERT_TRUE(pty_wait_exit(s, 1000));
    ASSERT_TRUE(WIFSIGNALED(s.wait_status));
    EXPECT_EQ(WTERMSIG(s.wait_status), SIGHUP);
    EXPECT_GT(sent, 2);
    EXPECT_TRUE(contents(path("big.txt.save")) == "Q" + text) << "the recovery file differs from the text";
    EXPECT_TRUE(contents(path("big.txt")) == text);
    EXPECT_EQ(names_in(s.directory), "big.txt big.txt.save ");
    expect_terminal_given_back();
}

// Fatal signals save too, from the handler, before the default action.
TEST_F(EmergencySave, FatalSignalsSave) {
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS}) {
        SCOPED_TRACE(sig);
        pty_stop(s);
        s = PtySession{};
        PtyOptions o;
        o.files = {{"notes.txt", "old text\n"}};
        o.args = {"notes.txt"};
        start(o);
        keys("crash ");
        kill(s.pid, sig);
        ASSERT_TRUE(pty_wait_exit(s, 10000));
        EXPECT_TRUE(WIFSIGNALED(s.wait_status));
        expect_terminal_given_back();
        EXPECT_EQ(contents(path("notes.txt.save")), "crash old text\n");
        EXPECT_EQ(contents(path("notes.txt")), "old text\n");
    }
}

// An editor busy with a long command when the signal comes is ended within the
// deadline all the same, its text saved as it stood.
TEST_F(EmergencySave, BusyEditorIsEndedByTheDeadline) {
    PtyOptions o;
    o.files = {{"notes.txt", "old\n"}};
    o.args = {"notes.txt"};
    start(o);
    keys("\x18(a\x18)");  // a macro that types "a"
    keys("\x1b" "999999999\x18" "e");  // played very many times
    pty_pump(s, 300);
    auto sent = std::chrono::steady_clock::now();
    kill(s.pid, SIGTERM);
    ASSERT_TRUE(pty_wait_exit(s, 15000));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
    ASSERT_TRUE(WIFSIGNALED(s.wait_status));
    EXPECT_EQ(WTERMSIG(s.wait_status), SIGTERM);
    expect_terminal_given_back();
    std::string saved = contents(path("notes.txt.save"));
    ASSERT_GT(saved.size(), 5u);
    EXPECT_EQ(saved.find_first_not_of('a'), saved.size() - 4) << saved.substr(0, 80);
    EXPECT_EQ(saved.substr(saved.size() - 4), "old\n");
}

// A terminal that goes away (the session dropped) ends the editor as a hangup does,
// also when the hangup signal itself is ignored (nohup): the reads that fail do it.
TEST_F(EmergencySave, LostTerminalSaves) {
    PtyOptions o;
    o.files = {{"notes.txt", "old\n"}};
    o.program = "/bin/sh";
    o.args = {"-c", "trap '' HUP; exec " OZMIN_BINARY " notes.txt"};
    start(o);
    keys("gone ");
    ASSERT_TRUE(pty_wait_for_text(s, "gone old")) << pty_screen(s);
    // The terminal closes: the session leader ends (it holds the terminal's side too)
    // and the terminal's side closes.
    kill(s.leader, SIGKILL);
    waitpid(s.leader, nullptr, 0);
    s.leader = -1;
    close(s.master);
    s.master = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended(s.pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended(s.pid)) << "the editor still runs";
    EXPECT_EQ(contents(path("notes.txt.save")), "gone old\n");
    EXPECT_EQ(contents(path("notes.txt")), "old\n");
}

}  // namespace
