// The Debian package from scripts/package, unpacked into a scratch root: what it
// holds, what it depends on, and an unpacked editor that runs and finds its help.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"
#include "support/shell_run.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Builds the package once for the whole suite and unpacks it.
class Package : public ::testing::Test {
protected:
    static inline fs::path deb, root, scratch;
    static inline std::string failure;  // why the package could not be had

    static void SetUpTestSuite() {
        ShellRun arch = run_shell("dpkg --print-architecture");
        deb = fs::path(OZMIN_BUILD_DIR) / ("ozmin_" + std::string(OZMIN_VERSION) + "_" +
                                          trimmed(arch.output) + ".deb");
        ShellRun built = run_shell("'" + std::string(OZMIN_SOURCE_DIR) + "/scripts/package' 2>&1");
        if (built.status != 0) {
            failure = "scripts/package failed:\n" + built.output;
            return;
        }
        char tmpl[] = "/tmp/ozmin-package-XXXXXX";
        if (!mkdtemp(tmpl)) {
            failure = "mkdtemp failed";
            return;
        }
        scratch = tmpl;
        root = scratch / "root";
        fs::create_directories(root);
        ShellRun unpacked = run_shell("dpkg-deb -x " + quoted(deb) + " " + quoted(root) + " 2>&1");
        if (unpacked.status != 0) failure = "dpkg-deb -x failed:\n" + unpacked.output;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
    }
    void SetUp() override { ASSERT_EQ(failure, ""); }
};

TEST_F(Package, HoldsTheEditorItsDataAndItsManualPage) {
    const fs::path program = root / "usr/bin/ozmin";
    ASSERT_TRUE(fs::exists(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_TRUE(fs::exists(root / "usr/share/ozmin/ozmin.hlp"));
    // Every sample startup and macro file of the source tree goes beside the help file.
    for (const auto& entry : fs::directory_iterator(fs::path(OZMIN_SOURCE_DIR) / "data")) {
        std::string ext = entry.path().extension().string();
        if (ext == ".rc" || ext == ".cmd" || ext == ".hlp") {
            EXPECT_TRUE(fs::exists(root / "usr/share/ozmin" / entry.path().filename())) << entry.path();
        }
    }
    // The manual page renders without a warning from the packaged copy.
    const fs::path page = root / "usr/share/man/man1/ozmin.1.gz";
    ASSERT_TRUE(fs::exists(page));
    ShellRun rendered = run_shell("gzip -dc " + quoted(page) + " | groff -man -ww -z 2>&1");
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    EXPECT_EQ(rendered.output, "");
    // Nothing outside /usr, and no test or benchmark programs.
    ShellRun listing = run_shell("dpkg-deb -c " + quoted(deb));
    ASSERT_EQ(listing.status, 0);
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(" ./");
        ASSERT_NE(at, std::string::npos) << line;
        std::string path = line.substr(at + 1);
        EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0) << path;
        EXPECT_EQ(path.find("test"), std::string::npos) << path;
        EXPECT_EQ(path.find("bench"), std::string::npos) << path;
    }
}

TEST_F(Package, ControlFieldsAndDependencies) {
    auto field = [](const char* name) {
        return trimmed(run_shell("dpkg-deb -f " + quoted(deb) + " " + name).output);
    };
    EXPECT_EQ(field("Package"), "ozmin");
    EXPECT_EQ(field("Version"), OZMIN_VERSION);
    EXPECT_EQ(field("Architecture"), trimmed(run_shell("dpkg --print-architecture").output));
    EXPECT_EQ(field("Section"), "editors");
    // The libraries the binary links, found by dpkg-shlibdeps with their versions.
    std::string depends = field("Depends");
    EXPECT_NE(depends.find("libc6 (>="), std::string::npos) << depends;
    // The C++ library is linked in (start-up binds fewer symbols).
    EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("vterm"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("gtest"), std::string::npos) << depends;
    // The maintainer scripts that offer it as the system's "editor" are sound shell.
    const fs::path control = scratch / "control";
    ASSERT_EQ(run_shell("dpkg-deb -e " + quoted(deb) + " " + quoted(control)).status, 0);
    for (const char* script : {"postinst", "prerm"}) {
        ASSERT_TRUE(fs::exists(control / script)) << script;
        EXPECT_EQ(run_shell("sh -n " + quoted(control / script) + " 2>&1").status, 0) << script;
    }
    EXPECT_NE(read_whole(control / "postinst").find("update-alternatives --install /usr/bin/editor editor /usr/bin/ozmin"),
              std::string::npos);
}

// lintian, with its pedantic and informational tags: every tag it still finds is one
// the package's overrides explain.
TEST_F(Package, LintianFindsNothing) {
    ShellRun lint = run_shell("lintian --pedantic --display-info --display-experimental " + quoted(deb) +
                              " 2>&1");
    ASSERT_NE(lint.status, 127) << "lintian is missing: run scripts/install-deps";
    std::istringstream lines(lint.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("running with root privileges") != std::string::npos) continue;
        // A spelling false alarm in the machine code that a change of code took away.
        if (line.find("unused-override spelling-error-in-binary") != std::string::npos) continue;
        ADD_FAILURE() << line;
    }
    EXPECT_EQ(lint.status, 0) << lint.output;
}

// The distribution's hardening, which lintian checks only in part: a position-independent
// program, full RELRO, the fortified and the stack-protected functions, no .comment.
TEST_F(Package, BinaryIsHardened) {
    const std::string program = quoted(root / "usr/bin/ozmin");
    EXPECT_NE(run_shell("readelf -h " + program).output.find("DYN (Position-Independent"), std::string::npos);
    std::string dynamic = run_shell("readelf -d " + program).output;
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
    EXPECT_NE(run_shell("readelf -lW " + program).output.find("GNU_RELRO"), std::string::npos);
    std::string symbols = run_shell("nm -D " + program).output;
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << symbols;
    int fortified = 0;  // __snprintf_chk and the like
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);)
        if (line.find("_chk@") != std::string::npos && line.find("__stack_chk_fail") == std::string::npos) ++fortified;
    EXPECT_GT(fortified, 0) << symbols;
    std::string sections = run_shell("readelf -SW " + program).output;
    EXPECT_EQ(sections.find(".comment"), std::string::npos) << sections;
}

// The licence, and the changelog of this very version signed by the package's maintainer.
TEST_F(Package, CopyrightAndChangelog) {
    const fs::path doc = root / "usr/share/doc/ozmin";
    std::string copyright = read_whole(doc / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0), 0u);
    EXPECT_NE(copyright.find("License: Expat"), std::string::npos);
    EXPECT_NE(read_whole(fs::path(OZMIN_SOURCE_DIR) / "LICENSE").find("the ozmin authors"), std::string::npos);
    ShellRun changelog = run_shell("gzip -dc " + quoted(doc / "changelog.gz"));
    ASSERT_EQ(changelog.status, 0);
    EXPECT_EQ(changelog.output.rfind("ozmin (" + std::string(OZMIN_VERSION) + ") ", 0), 0u) << changelog.output;
    std::string maintainer = trimmed(run_shell("dpkg-deb -f " + quoted(deb) + " Maintainer").output);
    EXPECT_NE(changelog.output.find(" -- " + maintainer + "  "), std::string::npos) << changelog.output;
    EXPECT_EQ(trimmed(run_shell("dpkg-deb -f " + quoted(deb) + " Provides").output), "editor");
}

TEST_F(Package, UnpackedEditorRuns) {
    const fs::path program = root / "usr/bin/ozmin";
    ShellRun version = run_shell(quoted(program) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "ozmin " + std::string(OZMIN_VERSION) + "\n");
    ShellRun help = run_shell(quoted(program) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
    // A packaged binary never looks into the tree it was built from.
    EXPECT_EQ(read_whole(program).find(OZMIN_SOURCE_DATA_DIR), std::string::npos);
}

// The unpacked help file is found beside the unpacked binary, and, for a copy of the
// binary away from its tree, through the data directory given in PATH.
TEST_F(Package, UnpackedEditorFindsItsHelpFile) {
    const fs::path data = root / "usr/share/ozmin";
    write_whole(data / "ozmin.hlp", "UNPACKED PACKAGE HELP\n" + read_whole(data / "ozmin.hlp"));
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(root / "usr/bin/ozmin", elsewhere / "ozmin", fs::copy_options::overwrite_existing);
    const char* path = std::getenv("PATH");
    struct Case {
        const char* how;
        fs::path program;
        std::string path;
    } cases[] = {
        {"beside the binary", root / "usr/bin/ozmin", path ? path : "/usr/bin:/bin"},
        {"through PATH", elsewhere / "ozmin", data.string() + ":/usr/bin:/bin"},
    };
    for (const Case& c : cases) {
        PtySession s;
        PtyOptions o;
        o.program = c.program.string();
        o.environment = {{"PATH", c.path}};
        ASSERT_TRUE(pty_start(s, o)) << c.how;
        EXPECT_TRUE(pty_wait_for_text(s, "OzminWrite")) << c.how << "\n" << pty_screen(s);
        pty_send(s, "\x1b?");
        EXPECT_TRUE(pty_wait_for_text(s, "UNPACKED PACKAGE HELP")) << c.how << "\n" << pty_screen(s);
        pty_send(s, "\x18\x03");  // ^X^C
        EXPECT_TRUE(pty_wait_exit(s)) << c.how;
        EXPECT_TRUE(WIFEXITED(s.wait_status) && WEXITSTATUS(s.wait_status) == 0) << c.how;
        pty_stop(s);
    }
}

}  // namespace
