// The emergency save's writer: where each changed buffer goes, that nothing is ever
// written over, and that a recovery file holds exactly what a save would write.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ground/status.h"
#include "commands/files/emergency_save.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/files/file_test_support.h"
#include "services/files/file_write.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/narrowing.h"

namespace {

// Gives the tests their own home and temporary directories, the places the emergency save falls
// back on, so that the real ones are not touched. Buffers are built with changed() and the printed
// report is read back with report().
class EmergencySaveTest : public EditorFixture {
protected:
    ScratchDir dir, home, temp;
    void SetUp() override {
        EditorFixture::SetUp();
        setenv("HOME", home.path.c_str(), 1);
        setenv("TMPDIR", temp.path.c_str(), 1);
        // Has to follow the setenv calls, because the directories in the environment are taken in
        // here. A test that changes TMPDIR later must call this again.
        emergency_save_prepare();
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        // Prepared again once TMPDIR is gone, so that this test's temporary directory does not
        // stay in use after it.
        emergency_save_prepare();
    }
    // A changed buffer holding `text`, with `file` (none when empty).
    Buffer* changed(const std::string& name, const std::string& file, std::string_view text) {
        // Finds the buffer or makes it. A name used before gets the text added to what it already
        // holds.
        Buffer* b = find_buffer(name, true, 0);
        Buffer* was = text_state.current_buffer;
        text_state.current_buffer = b;
        // Splits at line feeds: "edited\nlines\n" appends two lines and then leaves rest empty, so
        // no empty third line is made. Text after the last line feed goes in as a line of its own.
        for (std::string_view rest = text; !rest.empty();) {
            size_t nl = rest.find('\n');
            EXPECT_EQ(append_line(b, rest.substr(0, nl)), TRUE);
            rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        }
        text_state.current_buffer = was;
        b->file_name = file;
        // Set last and by hand, because the emergency save chooses its buffers by this flag.
        b->flags |= BF_CHANGED;
        return b;
    }
    std::string report() {
        int fds[2];
        if (pipe(fds) != 0) return "";
        // The report is written in full before anything reads the pipe, so it has to fit into the
        // pipe's capacity or this call would block.
        emergency_save_report(fds[1], SIGHUP);
        // The write end must be closed before the loop below; while it is open, read would wait
        // for more and not see the end.
        close(fds[1]);
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        return out;
    }
};

// Runs fn in a forked copy, so that giving up root there leaves the test process as it was. The
// result is fn's own code, or 100 plus the signal number if the copy was killed, for example 109
// for signal 9. The _exit skips the normal exit work, which belongs to the parent.
template <typename F> int in_child(F fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Gives 0 for a file that cannot be examined, so comparing with 0600 also fails when the file is
// missing.
unsigned mode_of(const std::string& name) {
    struct stat st{};
    return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(EmergencySaveTest, EachChangedBufferGoesBesideItsFileOrHome) {
    write_file(dir / "a.txt", "original\n");
    changed("a.txt", dir / "a.txt", "edited\nlines\n");
    changed("scratch", "", "no file\n");
    Buffer* quiet = changed("quiet", dir / "quiet.txt", "unchanged\n");
    quiet->flags &= ~BF_CHANGED;
    Buffer* hidden = changed("[list]", "", "a listing\n");
    hidden->flags |= BF_INVISIBLE;
    // Four buffers exist for this test, but "quiet" has lost its changed flag and "[list]" is
    // invisible, which leaves two to save.
    EXPECT_EQ(emergency_save_all(), 2);
    EXPECT_EQ(read_file(dir / "a.txt"), "original\n");
    EXPECT_EQ(read_file(dir / "a.txt.save"), "edited\nlines\n");
    EXPECT_EQ(read_file(home / "scratch.save"), "no file\n");
    // The full listing also shows that no half-written or helper file stays behind.
    EXPECT_EQ(directory_names(dir.path), "a.txt a.txt.save ");
    EXPECT_EQ(directory_names(home.path), "scratch.save ");
    EXPECT_EQ(directory_names(temp.path), "");
    // A recovery file may hold private text, so only its owner gets access, without regard to the
    // mode of the original.
    EXPECT_EQ(mode_of(dir / "a.txt.save"), 0600u);
    EXPECT_EQ(mode_of(home / "scratch.save"), 0600u);
    EXPECT_EQ(report(), "ozmin: ended by SIGHUP; the changed buffers are saved:\n"
                        "ozmin:   \"a.txt\" in " + dir / "a.txt.save\n" +
                        "ozmin:   \"scratch\" in " + home / "scratch.save\n");
}

TEST_F(EmergencySaveTest, NothingChangedWritesAndSaysNothing) {
    EXPECT_EQ(emergency_save_all(), 0);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(directory_names(home.path), "");
}

// A name that is taken, by a file or anything else, is never written over.
TEST_F(EmergencySaveTest, TakenNamesAreSkipped) {
    write_file(dir / "n.save", "keep 0\n");
    write_file(dir / "n.save.1", "keep 1\n");
    // A dangling link is the hard case: a check that follows it finds no file and would call the
    // name free, and an open that follows it would create "nowhere".
    ASSERT_EQ(symlink("nowhere", (dir / "n.save.2").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "n.save.3").c_str(), 0700), 0);
    changed("n", dir / "n", "text\n");
    EXPECT_EQ(emergency_save_all(), 1);
    EXPECT_EQ(read_file(dir / "n.save"), "keep 0\n");
    EXPECT_EQ(read_file(dir / "n.save.1"), "keep 1\n");
    // n.save, .1, .2 and .3 are taken by two files, a link and a directory, so 4 is the first free
    // number.
    EXPECT_EQ(read_file(dir / "n.save.4"), "text\n");
    EXPECT_FALSE(exists(dir / "nowhere"));
    EXPECT_EQ(directory_names(dir.path), "n.save n.save.1 n.save.2 n.save.3 n.save.4 ");
}

// Whatever a buffer is called, its recovery file is one file in the home directory.
TEST_F(EmergencySaveTest, BufferNamesCannotPlaceTheFileElsewhere) {
    // Slashes and control characters become "_", which keeps the name to one path component. Dots
    // may stay, because ".." with ".save" added is the ordinary name "...save". An empty name is
    // replaced by "buffer".
    struct Case {
        std::string buffer;
        std::string file;
    } cases[] = {
        {"../../etc/passwd", ".._.._etc_passwd.save"},
        {"/abs", "_abs.save"},
        {"esc\x1b[2J", "esc_[2J.save"},
        {"..", "...save"},
        {"", "buffer.save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Buffers of earlier rows still exist; clearing their flag keeps them from being saved
        // again and holds the count at 1.
        for (Buffer* b = text_state.buffer_list; b; b = b->next) b->flags &= ~BF_CHANGED;
        changed(c.buffer, "", "text of " + c.file + "\n");
        EXPECT_EQ(emergency_save_all(), 1);
        EXPECT_EQ(read_file(home / c.file), "text of " + c.file + "\n");
        // The report goes to a terminal, so a buffer name must not carry an escape sequence into
        // it.
        EXPECT_EQ(report().find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(directory_names(dir.path), "");
}

// What a save would write: the line ends of $lterm, the cipher of CRYPT mode, and for a
// narrowed buffer its whole text.
TEST_F(EmergencySaveTest, RecoveryFileHoldsWhatASaveWrites) {
    struct Case {
        const char* label;
        std::string lterm;
        const char* key;  // CRYPT mode with this key; nullptr: plain
        bool crlf = false;  // the buffer's file was read with CR LF line ends
    } cases[] = {
        {"plain", "", nullptr},
        {"CR LF line ends", "\r\n", nullptr},
        {"enciphered", "", "sesame"},
        {"enciphered, line ends set", "\r", "a longer key ~!@"},
        {"file read with CR LF", "", nullptr, true},
        {"file read with CR LF, line ends set", "\n", nullptr, true},
    };
    std::string text;
    for (int i = 0; i < 3000; i++) text += "line " + std::to_string(i) + " \t with printable text and \x01\xe9 bytes\n";
    Buffer* was = text_state.current_buffer;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (Buffer* b = text_state.buffer_list; b; b = b->next) b->flags &= ~BF_CHANGED;
        file_state.lterm = c.lterm;
        // A fresh name for each row keeps its ".save" free, so that no number is added to it.
        std::string name = "f" + std::to_string(n++);
        std::string f = dir / name, saved = dir / (name + ".saved");
        Buffer* b = changed(name, f, text);
        b->crlf = c.crlf;
        if (c.key) {
            b->modes |= MD_CRYPT;
            b->key = encipher_key(c.key);
        }
        text_state.current_buffer = b;
        // An ordinary save of the same buffer supplies the bytes to compare with, so the test
        // needs no copy of the line-end or cipher rules.
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, saved, "w"), TRUE);
        text_state.current_buffer = was;
        // The save above may have cleared the flag, and an unchanged buffer would be passed over.
        b->flags |= BF_CHANGED;
        // Taken after the ordinary save and just before the emergency one, so a difference later
        // can only come from the latter.
        uint32_t state = file_state.crypt_state;
        int position = file_state.crypt_position;
        EXPECT_EQ(emergency_save_all(), 1);
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of 3000 lines.
        EXPECT_TRUE(read_file(f + ".save") == read_file(saved));
        // A $lterm that is set wins over the line ends the file was read with: with crlf true, an
        // empty $lterm gives CR LF, but "\n" gives plain line feeds.
        bool crlf = c.lterm == "\r\n" || (c.crlf && c.lterm.empty());
        EXPECT_EQ(read_file(f + ".save").find("\r\n") != std::string::npos, crlf);
        if (c.key) {
            EXPECT_EQ(read_file(f + ".save").find("line 1 "), std::string::npos);
        }
        // The cipher is where it was, for the transfer a signal may have interrupted.
        EXPECT_EQ(file_state.crypt_state, state);
        EXPECT_EQ(file_state.crypt_position, position);
    }
    // $lterm is shared by all buffers, so the last row's value has to go before the narrowed
    // buffer is saved.
    file_state.lterm.clear();
    for (Buffer* b = text_state.buffer_list; b; b = b->next) b->flags &= ~BF_CHANGED;
    Buffer* b = changed("narrow", dir / "narrow", "above\nshown 1\nshown 2\nbelow 1\nbelow 2\n");
    // The line after the header is "above", so first is "shown 1". The end passed to narrow_lines,
    // "below 1", is itself left out of the narrowed part, as the check of buffer_text confirms.
    Line* first = b->header_line->next->next;
    narrow_lines(b, first, first->next->next);
    ASSERT_EQ(buffer_text(b), "shown 1\nshown 2\n");
    EXPECT_EQ(emergency_save_all(), 1);
    EXPECT_EQ(read_file(dir / "narrow.save"), "above\nshown 1\nshown 2\nbelow 1\nbelow 2\n");
}

// A CRYPT buffer whose key was never given is kept in plain text, and the report says so.
TEST_F(EmergencySaveTest, CryptBufferWithoutKeyIsSavedPlainAndSaysSo) {
    Buffer* b = changed("s", dir / "s", "secret\n");
    b->modes |= MD_CRYPT;
    EXPECT_EQ(emergency_save_all(), 1);
    EXPECT_EQ(read_file(dir / "s.save"), "secret\n");
    EXPECT_NE(report().find("s.save (not enciphered: no key was given)\n"), std::string::npos) << report();
}

TEST_F(EmergencySaveTest, UnwritableDirectoryGoesToTheTemporaryDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // These modes let another user enter dir and home without creating files there, while temp is
    // open to everyone. The temporary directory is then the only place that can take the files.
    chmod(dir.path.c_str(), 0755);
    chmod(temp.path.c_str(), 0777);
    chmod(home.path.c_str(), 0755);
    write_file(dir / "f", "old\n");
    changed("f", dir / "f", "new\n");
    changed("scratch", "", "no file\n");
    int code = in_child([&] {
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups. Code 2 means the switch failed, 1 that the number of saved
        // buffers was wrong.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 2;
        return emergency_save_all() == 2 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // What the copy kept in memory is gone with it, so the parent judges by the files alone.
    EXPECT_EQ(read_file(dir / "f"), "old\n");
    EXPECT_EQ(read_file(temp / "f.save"), "new\n");
    EXPECT_EQ(read_file(temp / "scratch.save"), "no file\n");
    EXPECT_EQ(directory_names(dir.path), "f ");
    EXPECT_EQ(directory_names(home.path), "");
}

// No directory takes the file: the report says which buffer is not saved, and why.
TEST_F(EmergencySaveTest, FailureIsReported) {
    setenv("TMPDIR", (dir / "missing").c_str(), 1);
    emergency_save_prepare();
    // The home directory exists and could be written, yet this buffer counts as lost: one that has
    // a file name tries the file's directory and then the temporary one, but not the home
    // directory.
    changed("lost", dir / "gone/f", "text\n");
    changed("kept", dir / "k", "text\n");
    EXPECT_EQ(emergency_save_all(), 1);
    std::string r = report();
    // With a failure among the buffers the heading no longer claims that they "are saved".
    EXPECT_NE(r.find("; saving the changed buffers:\n"), std::string::npos) << r;
    EXPECT_NE(r.find("ozmin:   \"lost\" NOT SAVED: No such file or directory\n"), std::string::npos) << r;
    EXPECT_NE(r.find("ozmin:   \"kept\" in " + dir / "k.save\n"), std::string::npos) << r;
}

}  // namespace
