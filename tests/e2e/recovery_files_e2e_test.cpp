// The real editor finding again what an ended session saved: reading a file names a
// newer recovery file of it, view-recovery-file shows it beside the file and
// recover-file takes it; a start
// without files names those of buffers without a file in the home directory; a file
// that cannot be saved over says so when it is read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"

namespace {

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

constexpr int MESSAGE_ROW = 23;

class RecoveryFiles : public ::testing::Test {
protected:
    PtySession s;
    void TearDown() override { pty_stop(s); }
    // Runs `setup` (shell commands) in the session directory, then the editor with args.
    void start(std::vector<std::pair<std::string, std::string>> files, const std::string& setup,
               const std::string& args) {
        PtyOptions o;
        o.files = std::move(files);
        o.program = "/bin/sh";
        o.args = {"-c", setup + "\nexec " OZMIN_BINARY " " + args};
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite", 20000)) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    // An editor on `args` that is hung up after `typed`; the files it left.
    std::string hung_up(std::vector<std::pair<std::string, std::string>> files, const std::string& args,
                        const std::string& typed, const std::string& recovery) {
        start(std::move(files), ":", args);
        pty_send(s, typed);
        pty_wait_quiet(s);
        kill(s.pid, SIGHUP);
        EXPECT_TRUE(pty_wait_exit(s, 10000));
        std::string saved = contents(s.directory + "/" + recovery);
        pty_stop(s);
        s = PtySession{};
        return saved;
    }
    std::string message() { return pty_row(s, MESSAGE_ROW); }
};

// The whole way: a hang-up saves the text, reading the file again names the recovery
// file, view-recovery-file puts it beside the file, in VIEW mode, and recover-file
// takes it into the file's buffer for save-file.
TEST_F(RecoveryFiles, HangupThenReadingTheFileNamesItsRecoveryFile) {
    std::string saved = hung_up({{"notes.txt", "old text\n"}}, "notes.txt", "new ", "notes.txt.save");
    ASSERT_EQ(saved, "new old text\n");
    start({{"notes.txt", "old text\n"}, {"notes.txt.save", saved}}, "touch -d 2020-01-01 notes.txt", "notes.txt");
    EXPECT_EQ(message(), "[Read 1 line; newer recovery file notes.txt.save (view-recovery-file)]");
    pty_send(s, "\x1bxview-recovery-file\r");
    ASSERT_TRUE(pty_wait_for_text(s, "File: notes.txt.save")) << pty_screen(s);
    pty_wait_quiet(s);
    std::string screen = pty_screen(s);
    EXPECT_NE(screen.find("new old text"), std::string::npos) << screen;
    EXPECT_NE(screen.find("(VIEW) == notes.txt.save"), std::string::npos) << screen;
    // The file's own window is still there, above.
    EXPECT_EQ(pty_row(s, 0), "old text") << screen;
    EXPECT_NE(screen.find(" notes.txt    File: notes.txt\n"), std::string::npos) << screen;
    // Back in the file's window, recover-file takes the text; save-file writes it.
    pty_send(s, "\x18o\x1bxrecover-file\r");
    ASSERT_TRUE(pty_wait_for_text(s, "[Recovered the text of notes.txt.save; save-file writes it to notes.txt]"))
        << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "new old text") << pty_screen(s);
    pty_send(s, "\x18\x13");
    ASSERT_TRUE(pty_wait_for_text(s, "[Wrote 1 line]")) << pty_screen(s);
    EXPECT_EQ(contents(s.directory + "/notes.txt"), "new old text\n");
}

// Which recovery files a read names: only those newer than the file, the numbered
// ones too, and the one in the temporary directory.
TEST_F(RecoveryFiles, ReadNamesOnlyNewerRecoveryFiles) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::string setup;
        std::string message;
    } cases[] = {
        {"older recovery file", {{"notes.txt", "a\n"}, {"notes.txt.save", "b\n"}},
         "touch -d 2020-01-01 notes.txt.save", "[Read 1 line]"},
        {"the newer of two numbered",
         {{"notes.txt", "a\n"}, {"notes.txt.save", "b\n"}, {"notes.txt.save.1", "c\n"}},
         "touch -d 2020-01-01 notes.txt.save; touch -d 2021-01-01 notes.txt",
         "[Read 1 line; newer recovery file notes.txt.save.1 (view-recovery-file)]"},
        {"two newer", {{"notes.txt", "a\n"}, {"notes.txt.save", "b\n"}, {"notes.txt.save.1", "c\n"}},
         "touch -d 2020-01-01 notes.txt; touch -d 2021-01-01 notes.txt.save",
         "[Read 1 line; 2 newer recovery files, notes.txt.save.1 (view-recovery-file)]"},
        {"in the temporary directory", {{"notes.txt", "a\n"}},
         "mkdir t; echo b > t/notes.txt.save; touch -d 2020-01-01 notes.txt; TMPDIR=t; export TMPDIR",
         "[Read 1 line; newer recovery file t/notes.txt.save (view-recovery-file)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pty_stop(s);
        s = PtySession{};
        start(c.files, c.setup, "notes.txt");
        EXPECT_EQ(message(), c.message) << pty_screen(s);
    }
}

TEST_F(RecoveryFiles, CommandsWithoutARecoveryFileSaySo) {
    for (const char* command : {"view-recovery-file", "recover-file"}) {
        SCOPED_TRACE(command);
        pty_stop(s);
        s = PtySession{};
        start({{"notes.txt", "a\n"}}, ":", "notes.txt");
        pty_send(s, "\x1bx" + std::string(command) + "\r");
        ASSERT_TRUE(pty_wait_for_text(s, "[No recovery file of notes.txt]")) << pty_screen(s);
        pty_wait_quiet(s);
        EXPECT_EQ(pty_row(s, 0), "a");
        EXPECT_EQ(pty_screen(s).find("notes.txt.save"), std::string::npos);
    }
}

// A buffer without a file went to the home directory: the next start without files
// names it, and how to see it.
TEST_F(RecoveryFiles, StartWithoutFilesNamesRecoveryFilesInHome) {
    std::string saved = hung_up({}, "", "draft", "main.save");
    ASSERT_EQ(saved, "draft\n");
    start({{"main.save", saved}}, "chmod 600 main.save", "");
    EXPECT_EQ(message(), "[Recovery file ~/main.save left by an ended session: find-file shows it]");
    pty_send(s, "\x18\x06~/main.save\r");
    ASSERT_TRUE(pty_wait_for_text(s, "File: ")) << pty_screen(s);
    pty_wait_quiet(s);
    EXPECT_EQ(pty_row(s, 0), "draft") << pty_screen(s);
}

TEST_F(RecoveryFiles, StartUpNoticeCases) {
    const std::string hint = "[Help: F1 or ESC ?   Open: ^X^F   Save: ^X^S   Quit: ^X^C]";
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::string setup, args, message;
    } cases[] = {
        {"several, newest first", {{"main.save", "a\n"}, {"scratch.save", "b\n"}, {"main.save.1", "c\n"}},
         "chmod 600 *.save*; touch -d 2020-01-01 main.save; touch -d 2021-01-01 scratch.save", "",
         "[Recovery files of ended sessions: ~/main.save.1, ~/scratch.save, ~/main.save]"},
        {"more than the line holds",
         {{"long-buffer-name1.save", "a\n"}, {"long-buffer-name2.save", "a\n"}, {"long-buffer-name3.save", "a\n"},
          {"long-buffer-name4.save", "a\n"}},
         "chmod 600 *.save; touch -d 2020-01-01 long-buffer-name1.save long-buffer-name2.save "
         "long-buffer-name3.save", "",
         "[Recovery files of ended sessions: ~/long-buffer-name4.save and 3 more]"},
        // Nothing to name: the first start's hint stands.
        {"others may read it: not one of ours", {{"game.save", "a\n"}}, "chmod 644 game.save", "", hint},
        {"not a recovery name", {{"main.saved", "a\n"}, {"main.save.0", "a\n"}}, "chmod 600 main.save*", "",
         hint},
        {"a file named: not at start-up", {{"main.save", "a\n"}, {"f.txt", "x\n"}}, "chmod 600 main.save",
         "f.txt", "[Read 1 line]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pty_stop(s);
        s = PtySession{};
        start(c.files, c.setup, c.args);
        EXPECT_EQ(message(), c.message) << pty_screen(s);
    }
}

using ReadMessage = RecoveryFiles;

// A file that a save would refuse says so as it is read; its line ends are named too.
TEST_F(ReadMessage, ReadOnlyFileSaysSoWhenRead) {
    struct Case {
        const char* label;
        std::string text, setup, message;
    } cases[] = {
        {"read-only", "a\nb\n", "chmod 444 f.txt", "[Read 2 lines, read-only]"},
        {"read-only, CR LF", "a\r\n", "chmod 444 f.txt", "[Read 1 line, CR LF line ends, read-only]"},
        {"writable", "a\nb\n", "chmod 644 f.txt", "[Read 2 lines]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pty_stop(s);
        s = PtySession{};
        start({{"f.txt", c.text}}, c.setup, "f.txt");
        EXPECT_EQ(message(), c.message) << pty_screen(s);
    }
}

}  // namespace
