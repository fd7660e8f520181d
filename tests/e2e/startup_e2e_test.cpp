// The real editor's start-up as other programs see it: its command line in /proc,
// and an installed copy finding its data files wherever the install was moved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces every copy of text in data by a same-length path that leads nowhere;
// returns how many there were.
int blank_out(std::string& data, const std::string& text) {
    std::string nowhere = "/" + std::string(text.size() - 2, 'x') + "/";
    int count = 0;
    for (size_t at = data.find(text); at != std::string::npos; at = data.find(text, at)) {
        data.replace(at, text.size(), nowhere);
        ++count;
    }
    return count;
}

class Startup : public PtyEditorFixture {
protected:
    void restart(const PtyOptions& o) {
        pty_stop(s);
        s = PtySession{};
        start(o);
    }
};

// ps and anyone reading /proc see the command line; the key given with -k is
// gone from it once the editor has read it, and the files still use it.
TEST_F(Startup, EncryptionKeyLeavesTheCommandLine) {
    const std::string key = "Secret-Key-42";
    PtyOptions o;
    o.args = {"-k" + key, "plain.txt"};
    o.files = {{"plain.txt", ""}};
    start(o);
    std::string cmdline = read_whole("/proc/" + std::to_string(s.pid) + "/cmdline");
    EXPECT_NE(cmdline.find("plain.txt"), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("-k"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find(key), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("Secret"), std::string::npos) << cmdline;

    pty_send(s, "hello\x18\x13");  // type, ^X^S
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote 1 line]")) << pty_screen(s);
    std::string written = read_whole(s.directory + "/plain.txt");
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written.find("hello"), std::string::npos) << "not enciphered";

    o.files = {{"plain.txt", written}};
    restart(o);
    EXPECT_EQ(pty_row(s, 0), "hello") << pty_screen(s);
}

// An install moved to another place still finds its help file beside it, with the
// source tree (whose data directory a build-tree binary uses) out of reach.
TEST_F(Startup, MovedInstallFindsItsHelpFile) {
    char tmpl[] = "/tmp/ozmin-install-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } remove{root};
    const fs::path first = root / "prefix", moved = root / "moved";
    std::string install = "cmake --install '" + std::string(OZMIN_BUILD_DIR) + "' --prefix '" +
                          first.string() + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    fs::rename(first, moved);
    const fs::path program = moved / "bin" / "ozmin";
    const fs::path help = moved / "share" / "ozmin" / "ozmin.hlp";
    ASSERT_TRUE(fs::exists(help));
    EXPECT_TRUE(fs::exists(moved / "share" / "man" / "man1" / "ozmin.1.gz"));
    // The installed binary still carries the source tree's data directory; it is
    // blanked out in this copy, as if the source tree were gone.
    std::string binary = read_whole(program.string());
    EXPECT_GE(blank_out(binary, OZMIN_SOURCE_DATA_DIR), 1);
    ASSERT_EQ(binary.find(OZMIN_SOURCE_DATA_DIR), std::string::npos);
    write_whole(program.string(), binary);
    // A first line of its own shows which help file was found.
    write_whole(help.string(), "MOVED INSTALL HELP\n" + read_whole(help.string()));

    PtyOptions o;
    o.program = program.string();
    start(o);
    pty_send(s, "\x1b?");
    EXPECT_TRUE(pty_wait_for_text(s, "MOVED INSTALL HELP")) << pty_screen(s);
    pty_stop(s);
}

}  // namespace

namespace {

// The startup file in HOME runs: a procedure's value is inserted, and an endless
// procedure bound to a key stops at ^G with a report, after which typing goes on.
TEST_F(Startup, StartupFileRunsAndTheAbortKeyStopsAnEndlessMacro) {
    PtyOptions o;
    o.files = {{"ozmin.rc",
                "store-procedure five\n!return 5\n!endm\ninsert-string &call five\n"
                "store-procedure spin\n!while TRUE\n!endwhile\n!endm\nmacro-to-key spin M-S\n"}};
    start(o);
    EXPECT_EQ(pty_row(s, 0), "5") << pty_screen(s);
    pty_send(s, "\x1bS");
    pty_wait_quiet(s, 300);
    pty_send(s, "\x07");  // ^G
    ASSERT_TRUE(pty_wait_for_text(s, "[Macro aborted] in < [spin]>")) << pty_screen(s);
    pty_send(s, "x");  // the key the report waits for
    ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    pty_send(s, "ok");
    ASSERT_TRUE(pty_wait_for_text(s, "5ok")) << pty_screen(s);
}

}  // namespace

namespace {

// A HOME of its own, empty, for starts whose current directory must not be HOME.
struct EmptyHome {
    std::string path;
    EmptyHome() {
        char tmpl[] = "/tmp/ozmin-home-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~EmptyHome() { fs::remove_all(path); }
};

// A startup file in the current directory (a cloned project's, say) is not run, shell
// commands and all, and the message line says so; named with "@" it runs.
TEST_F(Startup, StartupFileOfTheCurrentDirectoryRunsOnlyWhenNamed) {
    EmptyHome home;
    ASSERT_FALSE(home.path.empty());
    PtyOptions o;
    o.files = {{"ozmin.rc", "shell-command \"touch rc-ran\"\n"}, {"notes.txt", "notes\n"}};
    o.environment = {{"HOME", home.path}};
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"notes.txt"}}) {
        SCOPED_TRACE(args.size());
        o.args = args;
        restart(o);
        EXPECT_EQ(pty_row(s, 23), "[Not run: ./ozmin.rc in this directory; start with @./ozmin.rc to run it]")
            << pty_screen(s);
        EXPECT_FALSE(fs::exists(s.directory + "/rc-ran"));
        pty_send(s, "x");  // the note goes at the first key, as every message does
        ASSERT_TRUE(pty_wait_quiet(s));
        EXPECT_EQ(pty_row(s, 23), "");
    }
    o.args = {"@./ozmin.rc"};
    restart(o);
    EXPECT_TRUE(fs::exists(s.directory + "/rc-ran"));
    EXPECT_EQ(pty_row(s, 23).find("Not run"), std::string::npos) << pty_screen(s);
}

// With no file and no startup file the message line tells how to begin, until the
// first key; F1 opens the help as ESC ? does.
TEST_F(Startup, FirstHintUntilTheFirstKeyAndF1ForHelp) {
    start();
    EXPECT_EQ(pty_row(s, 23), "[Help: F1 or ESC ?   Open: ^X^F   Save: ^X^S   Quit: ^X^C]") << pty_screen(s);
    pty_send(s, "a");
    ASSERT_TRUE(pty_wait_for_text(s, "=*== OzminWrite")) << pty_screen(s);
    pty_wait_quiet(s);
    EXPECT_EQ(pty_row(s, 23), "");
    for (const char* f1 : {"\x1bOP", "\x1b[11~"}) {  // xterm's and rxvt's F1
        pty_send(s, f1);
        EXPECT_TRUE(pty_wait_for_text(s, "== ozmin.hlp ==")) << pty_screen(s);
        pty_send(s, "\x18" "1");  // ^X 1: the help window goes again
        pty_wait_quiet(s);
    }

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> files;
        std::string hint;  // empty: none
    } cases[] = {
        {"restricted", {"-r"}, {}, "[Help: F1 or ESC ?   Quit: ^X^C]"},
        {"a file", {"f.txt"}, {{"f.txt", "text\n"}}, ""},
        {"a startup file", {}, {{"ozmin.rc", "; nothing to do\n"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o;
        o.args = c.args;
        o.files = c.files;
        restart(o);
        if (c.hint.empty()) {
            EXPECT_EQ(pty_row(s, 23).find("Help:"), std::string::npos) << pty_screen(s);
        } else {
            EXPECT_EQ(pty_row(s, 23), c.hint) << pty_screen(s);
        }
    }
}

// "--" ends the options: names after it are files, "--help" too.
TEST_F(Startup, DoubleDashEndsTheOptions) {
    PtyOptions o;
    o.args = {"--", "--help"};
    o.files = {{"--help", "not the usage text\n"}};
    start(o);
    EXPECT_EQ(pty_row(s, 0), "not the usage text") << pty_screen(s);
    EXPECT_NE(pty_screen(s).find("== --help =="), std::string::npos) << pty_screen(s);
}

}  // namespace
