// The shell commands: what a filter leaves when it fails, the output captured whole,
// temporary files gone on every path, the "[End]" pause and the refusals.
#include "commands/files/shell_commands.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "services/files/file_test_support.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "support/command_arguments.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_pool.h"

namespace {

// Runs the shell commands with real child processes and checks the resulting text, message, buffer
// state and files. The fixture works inside one scratch directory and points TMPDIR at another, so
// a leftover temporary file shows as a name in a directory expected to be empty. Commands go in by
// two ways: run() supplies the prompt answers as arguments, while type_keys() sends keystrokes
// where a question, the abort key or the "[End]" pause matters. Failures are brought about by
// failing commands, a small file-size limit, a missing TMPDIR or a nearly full line pool.
class ShellCommandsTest : public EditorFixture {
protected:
    ScratchDir temp;   // TMPDIR: every temporary file is made here
    ScratchDir work;   // files of the test
    // Must stay below temp: members are initialised in order of declaration, and temp.path is read
    // here.
    SavedVariable tmpdir{"TMPDIR", temp.path}, shell{"SHELL"}, path{"PATH"};
    std::string old_cwd;
    void SetUp() override {
        EditorFixture::SetUp();
        // The current directory belongs to the whole process. The tests use relative names such as
        // "notes.txt", so they depend on the move into work.
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(work.path);
    }
    void TearDown() override {
        // Leaves work before the fixture's members, and with them the scratch directories, are
        // destroyed.
        std::filesystem::current_path(old_cwd);
        core_state.restricted = false;
    }
    // Runs a command by its row with its prompts answered from a command line.
    int run(std::string_view command, std::vector<std::string> args = {}) {
        return run_with_arguments(command, std::move(args));
    }
    Buffer* buffer() { return text_state.current_buffer; }
    std::string message() { return message_state.lastmesg; }
    // The temporary directory is empty again.
    void expect_no_temporary_files() { EXPECT_EQ(directory_names(temp.path), "") << message(); }
    // A buffer read from a file and then changed: what a failed filter must keep.
    void edit_file(const std::string& name, const std::string& text) {
        write_file(name, text);
        ASSERT_EQ(visit_file(name), TRUE);
        // Adds one line that the file on disk lacks: "b\na\n" becomes "b\na\nchanged\n". This
        // comes after the visit, so the buffer has its file's identity and differs from the file
        // as well.
        set_current_text(text + "changed\n");
        buffer()->flags |= BF_CHANGED;
    }
};

// Holds copies, not references, so a snapshot taken before a command can be compared with a new
// one of the same buffer afterwards. Since undo_count is included, a failed filter may not leave
// even an undo step behind.
struct BufferSnapshot {
    std::string text, file_name, identity_name;
    int flags, modes;
    uint64_t device, inode;
    int64_t mtime, size;
    int undo_count;
    explicit BufferSnapshot(const Buffer* b)
        : text(buffer_text(b)), file_name(b->file_name), identity_name(b->file_identity_name),
          flags(b->flags), modes(b->modes), device(b->file_device), inode(b->file_inode),
          mtime(b->file_mtime_ns), size(b->file_size), undo_count(b->undo_count) {}
    bool operator==(const BufferSnapshot&) const = default;
};

// A file-size limit for the test's length (children inherit it).
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        // Starts from the old limits so that only the soft one changes. An unprivileged process
        // cannot raise a lowered hard limit again, and the destructor could then not restore it.
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST_F(ShellCommandsTest, AFilterReplacesTheTextAndOneUndoTakesItBack) {
    edit_file("notes.txt", "pear\napple\nfig\n");
    BufferSnapshot before(buffer());
    ASSERT_EQ(run("filter-buffer", {"sort"}), TRUE);
    // The line added by edit_file is sorted in with the three from the file, hence 4 lines in the
    // message.
    EXPECT_EQ(current_text(), "apple\nchanged\nfig\npear\n");
    EXPECT_EQ(message(), "[Filtered 4 lines]");
    // The buffer is still the file's, changed, with the file's identity.
    EXPECT_EQ(buffer()->file_name, "notes.txt");
    EXPECT_TRUE(buffer()->flags & BF_CHANGED);
    // Filtering changes only the buffer. If the recorded inode or time moved, the buffer would no
    // longer describe the file it was read from.
    EXPECT_EQ(buffer()->file_inode, before.inode);
    EXPECT_EQ(buffer()->file_mtime_ns, before.mtime);
    ASSERT_EQ(run("filter-buffer", {"tr a-z A-Z"}), TRUE);
    EXPECT_EQ(current_text(), "APPLE\nCHANGED\nFIG\nPEAR\n");
    // Each filter is a single undo step: the first undo takes back tr, the second takes back sort.
    ASSERT_EQ(run("undo"), TRUE);
    EXPECT_EQ(current_text(), "apple\nchanged\nfig\npear\n");
    ASSERT_EQ(run("undo"), TRUE);
    EXPECT_EQ(current_text(), before.text);
    EXPECT_EQ(read_file("notes.txt"), "pear\napple\nfig\n");
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, WithoutUndoAFilterAsksBeforeChangesGo) {
    edit_file("notes.txt", "b\na\n");
    text_state.undoflag = false;
    // ^X# starts filter-buffer, the quoted text and RET answer its prompt, and the last key
    // answers the question about losing changes.
    type_keys("^X#\n\"sort\"\nRET n");
    EXPECT_EQ(current_text(), "b\na\nchanged\n");
    type_keys("^X#\n\"sort\"\nRET y");
    EXPECT_EQ(current_text(), "a\nb\nchanged\n");
    // Put back by hand, because the TearDown above resets only the restricted flag.
    text_state.undoflag = true;
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, AFailingFilterLeavesTheBufferExactlyAsItWas) {
    struct Case {
        std::string command, message;
    };
    // $$ is the shell itself, so the signal ends the direct child. In the last case exec replaces
    // the shell with head for the same reason: a shell left in between could report the signal as
    // an ordinary exit status.
    const Case cases[] = {
        {"false", "[Execution failed: exit status 1]"},
        {"sort; exit 3", "[Execution failed: exit status 3]"},
        {"echo partial; kill -9 $$", "[Execution failed: killed by signal 9 (Killed)]"},
        {"no-such-filter-program", "[Execution failed: exit status 127: "},
        {"echo 'it went wrong' >&2; exit 2", "[Execution failed: exit status 2: it went wrong]"},
        // The output cannot be written: the file-size limit stops the filter.
        {"exec head -c 3000000 /dev/zero", "[Execution failed: killed by signal 25 (File size limit exceeded)]"},
    };
    // 1 << 20 is 1048576 bytes, less than the 3000000 that head tries to write but ample for the
    // small files of the other cases.
    FileSizeLimit limit(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        edit_file("data.txt", "b\na\n");
        BufferSnapshot before(buffer());
        EXPECT_EQ(run("filter-buffer", {c.command}), FALSE);
        EXPECT_EQ(BufferSnapshot(buffer()), before);
        // Compares only as much as the case gives. For the unknown program that ends after "127:
        // ", which leaves the shell's own wording open.
        EXPECT_EQ(message().substr(0, c.message.size()), c.message);
        expect_no_temporary_files();
    }
}

TEST_F(ShellCommandsTest, AFilterInputThatCannotBeWrittenChangesNothing) {
    // Written before the limit applies, since the file alone is 200001 bytes. With the added line
    // the filter input is 200009 bytes, far above 4096.
    edit_file("big.txt", std::string(200000, 'x') + "\n");
    BufferSnapshot before(buffer());
    {
        // Here the editor itself exceeds the limit. The write must come back as an error, which
        // needs SIGXFSZ not to have its default action in this process, or the signal would end
        // the test run. The block lifts the limit before the checks.
        FileSizeLimit limit(4096);
        EXPECT_EQ(run("filter-buffer", {"cat"}), FALSE);
    }
    EXPECT_EQ(message(), "[Cannot write filter file: File too large]");
    EXPECT_EQ(BufferSnapshot(buffer()), before);
    expect_no_temporary_files();
    // No temporary directory at all.
    setenv("TMPDIR", (temp / "missing").c_str(), 1);
    EXPECT_EQ(run("filter-buffer", {"cat"}), FALSE);
    EXPECT_EQ(message(), "[Cannot write filter file: No such file or directory]");
    EXPECT_EQ(BufferSnapshot(buffer()), before);
}

TEST_F(ShellCommandsTest, AFilterIsRefusedInViewModeAndAnAbortedPromptRunsNothing) {
    set_current_text("text\n");
    buffer()->modes |= MD_VIEW;
    // The command would create a file named "ran", so its absence further down proves that neither
    // attempt started it.
    EXPECT_EQ(run("filter-buffer", {"touch ran"}), FALSE);
    EXPECT_EQ(message(), "[Key illegal in VIEW mode]");
    buffer()->modes &= ~MD_VIEW;
    // ^G comes where RET would, so the prompt is left with its text already typed.
    type_keys("^X#\n\"touch ran\"\n^G");
    EXPECT_FALSE(exists("ran"));
    EXPECT_EQ(current_text(), "text\n");
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, OutputOfAnySizeAndEveryByteIsCapturedWhole) {
    std::string bytes;
    // The counter is an int because a char could not reach 256. The bytes include NUL and a
    // newline.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\r\r\n\x1a after control-Z\n";
    // Each block ends with its own offset: 0, then 279 (277 bytes, one digit and a newline). A
    // lost or swapped block therefore changes the text.
    std::string large;
    while (large.size() < 6000000) large += bytes + std::to_string(large.size()) + "\n";
    write_file("every-byte", bytes);
    write_file("large", large);
    for (const std::string& name : {std::string("every-byte"), std::string("large")}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run("pipe-command", {"cat " + name}), TRUE);
        EXPECT_EQ(buffer()->name, "command");
        EXPECT_EQ(current_text(), read_file(name));
        // The same bytes through a filter, and back with one undo.
        ASSERT_EQ(run("next-window"), TRUE);
        set_current_text("old\n");
        ASSERT_EQ(run("filter-buffer", {"cat " + name}), TRUE) << message();
        EXPECT_EQ(current_text(), read_file(name));
        ASSERT_EQ(run("filter-buffer", {"cat"}), TRUE);  // no change at all
        EXPECT_EQ(current_text(), read_file(name));
        // One undo is enough after two filters: the second returned the same text and so added no
        // undo step.
        ASSERT_EQ(run("undo"), TRUE);
        EXPECT_EQ(current_text(), "old\n");
        expect_no_temporary_files();
    }
}

TEST_F(ShellCommandsTest, PipeCommandShowsTheOutputInTheCommandBuffer) {
    set_current_text("mine\n");
    Buffer* mine = buffer();
    // Standard input is empty at once; error messages join the output.
    ASSERT_EQ(run("pipe-command", {"cat; echo one; echo two >&2"}), TRUE);
    EXPECT_EQ(message(), "[Output: 2 lines]");
    Buffer* command = buffer();
    EXPECT_EQ(command->name, "command");
    EXPECT_EQ(current_text(), "one\ntwo\n");
    EXPECT_TRUE(command->modes & MD_VIEW);
    EXPECT_FALSE(command->flags & BF_CHANGED);
    EXPECT_EQ(command->file_name, "");
    EXPECT_EQ(window_count(), 2);
    // The old buffer must still be shown, in whichever of the two windows.
    EXPECT_EQ(window_list()->buffer == mine || window_list()->next->buffer == mine, true);
    // Again, from the other window: the same buffer and windows, the new output.
    ASSERT_EQ(run("next-window"), TRUE);
    // A failing exit status does not make pipe-command itself fail: it returns TRUE and the status
    // goes into the message.
    ASSERT_EQ(run("pipe-command", {"echo three; exit 1"}), TRUE);
    EXPECT_EQ(message(), "[Output: 1 line, exit status 1]");
    // Compares pointers: the same Buffer object is filled again, not a second one of that name.
    EXPECT_EQ(buffer(), command);
    EXPECT_EQ(current_text(), "three\n");
    EXPECT_EQ(window_count(), 2);
    EXPECT_EQ(buffer_text(mine), "mine\n");
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, TheAbortKeyStopsTakingInALongOutput) {
    // The abort key typed ahead is seen while the lines go in: pipe-command keeps
    // what came so far and says so, filter-buffer puts the old text back.
    set_current_text(numbered_lines(50000));
    Buffer* mine = buffer();
    // Lets the ^G behind RET count as waiting input while the output is taken in.
    count_script_as_type_ahead();
    type_keys("^X@\n\"seq 1 200000\"\nRET ^G");
    Buffer* command = buffer();
    ASSERT_EQ(command->name, "command");
    EXPECT_TRUE(message().starts_with("[Output: ")) << message();
    EXPECT_TRUE(message().ends_with(" lines, interrupted]")) << message();
    // The bound is 7 * 200000 / 2 = 700000 bytes, while the full output of seq has 1288895, so the
    // text must have stopped well short of the end.
    EXPECT_LT(buffer_text(command).size(), std::string("200000\n").size() * 200000 / 2);
    EXPECT_TRUE(buffer_text(command).starts_with("1\n2\n3\n"));
    // Marks the buffer as holding only part of the output.
    EXPECT_TRUE(command->flags & BF_TRUNCATED);

    ASSERT_EQ(run("next-window"), TRUE);
    ASSERT_EQ(buffer(), mine);
    std::string before = current_text();
    count_script_as_type_ahead();
    type_keys("^X#\n\"sort -r\"\nRET ^G");
    EXPECT_EQ(message(), "[Aborted]");
    // Unlike pipe-command, an interrupted filter keeps no partial result, since that would replace
    // the user's own text.
    EXPECT_EQ(current_text(), before);
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, PipeCommandOutOfMemoryKeepsTheLinesBeforeAndSaysWhy) {
    line_pool_limit_room(4096);
    // The status is stored and checked later, so that the room is unlimited again before a failed
    // check can leave the test.
    int status = run("pipe-command", {"seq 1 100000"});
    line_pool_limit_room(SIZE_MAX);
    EXPECT_EQ(status, FALSE);
    EXPECT_EQ(message(), "%Out of memory");
    Buffer* command = find_buffer("command", false, 0);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(buffer_text(command).starts_with("1\n2\n3\n"));
    EXPECT_TRUE(command->flags & BF_TRUNCATED);
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, PipeCommandAsksBeforeEditsInTheCommandBufferGo) {
    ASSERT_EQ(run("pipe-command", {"echo first"}), TRUE);
    // The command buffer comes up in view mode; this and the changed flag make it look like one
    // the user has edited.
    buffer()->modes &= ~MD_VIEW;
    set_current_text("my notes\n");
    buffer()->flags |= BF_CHANGED;
    type_keys("^X@\n\"echo second\"\nRET n");
    EXPECT_EQ(current_text(), "my notes\n");
    type_keys("^X@\n\"echo second\"\nRET y");
    EXPECT_EQ(current_text(), "second\n");
    expect_no_temporary_files();
}

TEST_F(ShellCommandsTest, TemporaryFilesAreGoneEvenWhileTheCommandRuns) {
    // Only their descriptors keep them, so not even a killed editor leaves them.
    ASSERT_EQ(run("pipe-command", {"ls -A \"$TMPDIR\"; echo listed"}), TRUE);
    // ls runs while the output is being captured, so a temporary file that still had a name would
    // be listed above this line.
    EXPECT_EQ(current_text(), "listed\n");
    ASSERT_EQ(run("next-window"), TRUE);
    set_current_text("text\n");
    ASSERT_EQ(run("filter-buffer", {"ls -A \"$TMPDIR\"; cat"}), TRUE);
    EXPECT_EQ(current_text(), "text\n");
}

// Standard output goes to a file for the test's length (the "[End]" text).
struct StdoutTo {
    int saved;
    explicit StdoutTo(const std::string& name) {
        // Text still buffered belongs to the old output and must go there before descriptor 1
        // changes.
        std::fflush(stdout);
        saved = dup(1);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replacing descriptor 1 itself also redirects child processes, which inherit it.
        dup2(fd, 1);
        ::close(fd);
    }
    ~StdoutTo() {
        // Flushes into the file first; after the next line the same text would land in the real
        // output.
        std::fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
    }
};

TEST_F(ShellCommandsTest, ShellCommandPausesForAKeyOnlyWhenTyped) {
    // With a terminal about, "[End]" goes there instead.
    int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    bool terminal_here = tty >= 0;
    if (tty >= 0) ::close(tty);
    // The name only begins with temp.path, so the file lies beside that directory and does not
    // count as a leftover.
    StdoutTo terminal(temp.path + "-terminal");
    // From a command line: no pause, the next key is a key.
    ASSERT_EQ(run("shell-command", {"echo ran > out"}), TRUE);
    EXPECT_EQ(read_file("out"), "ran\n");
    type_keys("\"x\"");
    EXPECT_EQ(current_text(), "x\n");
    // Typed: the key after the command is the answer to "[End]".
    type_keys("^X!\n\"echo again > out\"\nRET\n\"yz\"");
    EXPECT_EQ(read_file("out"), "again\n");
    // "y" was taken by the pause and only "z" reached the buffer, next to the earlier "x".
    EXPECT_EQ(current_text(), "xz\n");
    type_keys("^X!\n\"exit 5\"\nRET\nSPC");
    EXPECT_EQ(message(), "[Exit status 5]");
    if (!terminal_here) {
        // Two pauses for three commands: the one run from a command line wrote nothing. The file
        // is read while stdout still points to it, so the text must already be flushed.
        EXPECT_EQ(read_file(temp.path + "-terminal"), "\r\n\n[End]\r\n\r\n\n[End: exit status 5]\r\n");
    }
    // Lies outside both scratch directories, so it is removed by hand.
    unlink((temp.path + "-terminal").c_str());
}

TEST_F(ShellCommandsTest, ExecuteProgramRunsTheProgramWithoutAShell) {
    // Prints its name and each argument followed by "|", which makes the splitting visible.
    write_file("show-args", "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > args\n");
    chmod("show-args", 0755);
    // With work as the whole PATH, the bare name "show-args" can be found only there.
    setenv("PATH", work.path.c_str(), 1);
    // Blanks and tabs separate the arguments; quotes, $ and ; are plain characters.
    ASSERT_EQ(run("execute-program", {"show-args  'a b'\t$HOME;x -y"}), TRUE);
    EXPECT_EQ(read_file("args"), "show-args|'a|b'|$HOME;x|-y|");
    // A program that cannot be started still gives TRUE; only the message tells of it.
    ASSERT_EQ(run("execute-program", {"no-such-program here"}), TRUE);
    EXPECT_EQ(message(), "[Cannot run: No such file or directory]");
    write_file("not-executable", "#!/bin/sh\n");
    // The slash in the name bypasses the PATH search, so the error concerns this very file.
    ASSERT_EQ(run("execute-program", {"./not-executable"}), TRUE);
    EXPECT_EQ(message(), "[Cannot run: Permission denied]");
}

TEST_F(ShellCommandsTest, IShellRunsTheUsersShell) {
    write_file("fake-shell", "#!/bin/sh\necho \"$# $0\" > shell-ran\n");
    chmod("fake-shell", 0755);
    setenv("SHELL", (work / "fake-shell").c_str(), 1);
    ASSERT_EQ(run("i-shell"), TRUE);
    // "0" means the shell got no arguments, and the path shows that it was started by the full
    // name in SHELL.
    EXPECT_EQ(read_file("shell-ran"), "0 " + work / "fake-shell" + "\n");
}

TEST_F(ShellCommandsTest, RestrictedModeRefusesEveryShellCommand) {
    core_state.restricted = true;
    for (std::string_view command : {"i-shell", "shell-command", "execute-program", "pipe-command", "filter-buffer"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(command, {"touch ran"}), FALSE);
        EXPECT_EQ(message(), "[That command is RESTRICTED]");
    }
    // One check after the loop is enough, as the file would remain whichever command had created
    // it.
    EXPECT_FALSE(exists("ran"));
}

}  // namespace
