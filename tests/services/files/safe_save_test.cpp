// Saving never loses the old file: every failure leaves it byte for byte and leaves
// no temporary file; permissions, links and hard links survive a save.
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ground/status.h"
#include "ground/message.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_test_support.h"
#include "services/files/file_write.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

// Both lines are ended, so the 22 bytes are what a correct save or restore must give back exactly,
// with no newline to be added.
const std::string OLD_TEXT = "old line 1\nold line 2\n";

class SafeSaveTest : public EditorFixture {
protected:
    ScratchDir dir;
    // The current buffer holds `text` as a changed buffer of `file`.
    void edit(const std::string& file, std::string_view text) {
        // The text goes in first and the name and flag after it, so a test that finds BF_CHANGED
        // still set after a failed save starts from a buffer known to be changed.
        set_current_text(text);
        Buffer* b = text_state.current_buffer;
        b->file_name = file;
        b->flags |= BF_CHANGED;
    }
    Buffer* buffer() { return text_state.current_buffer; }
    std::string message() { return message_state.lastmesg; }
};

struct stat stat_of(const std::string& name) {
    // The result of stat is not looked at. The record starts zeroed, so a missing file shows mode
    // 0 and inode 0 and fails the comparisons. Links are followed here, which is why the link
    // tests call lstat themselves.
    struct stat st{};
    stat(name.c_str(), &st);
    return st;
}

TEST_F(SafeSaveTest, KeepsPermissionBitsAndLeavesNothingBehind) {
    // 04755 is the hardest of the four: the kernel drops the set-user-ID bit when the file changes
    // owner or an unprivileged process writes to it, so the bit survives only if the mode is set
    // after those steps.
    for (mode_t mode : {0755, 0640, 0600, 04755}) {
        SCOPED_TRACE(mode);
        std::string f = dir / "script";
        write_file(f, OLD_TEXT);
        // chmod sets the bits exactly, whereas a mode given at creation would be cut by the umask.
        chmod(f.c_str(), mode);
        // A replacing save makes the new file while the old one still exists, so the two cannot
        // share an inode number and a changed number proves the replacement.
        ino_t before = stat_of(f).st_ino;
        edit(f, "new\ntext");
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
        EXPECT_EQ(read_file(f), "new\ntext\n");
        EXPECT_EQ(stat_of(f).st_mode & 07777, mode);
        EXPECT_NE(stat_of(f).st_ino, before);  // replaced by rename, never truncated
        // directory_names gives the sorted names with a space after each, dot files included, so a
        // forgotten temporary file would show up as a second name.
        EXPECT_EQ(directory_names(dir.path), "script ");
        EXPECT_EQ(message(), "[Wrote 2 lines]");
    }
}

TEST_F(SafeSaveTest, KeepsOwnerAndGroupAsRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own files for others";
    std::string f = dir / "owned";
    write_file(f, OLD_TEXT);
    // An id that is not root's, because a new file made by root would belong to 0 and a lost owner
    // would go unnoticed if the old file did too.
    ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
    edit(f, "x");
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
    EXPECT_EQ(stat_of(f).st_uid, 65534u);
    EXPECT_EQ(stat_of(f).st_gid, 65534u);
}

TEST_F(SafeSaveTest, SavingThroughSymlinksReplacesTheEndOfTheChain) {
    mkdir((dir / "real").c_str(), 0755);
    mkdir((dir / "links").c_str(), 0755);
    std::string target = dir / "real/file.txt";
    struct { const char* label; std::string save_as; } cases[] = {
        {"absolute link", dir / "links/abs"},
        {"relative link", dir / "links/rel"},
        {"chain of links", dir / "links/chain2"},
    };
    ASSERT_EQ(symlink(target.c_str(), (dir / "links/abs").c_str()), 0);
    // A relative target is resolved from the directory of the link, not from the working
    // directory: seen from links, ../real/file.txt is real/file.txt.
    ASSERT_EQ(symlink("../real/file.txt", (dir / "links/rel").c_str()), 0);
    ASSERT_EQ(symlink("rel", (dir / "links/chain1").c_str()), 0);
    // The chain mixes both kinds of step: chain2 leads by absolute path to chain1, that by the
    // bare name to rel, and that by a relative path to the file.
    ASSERT_EQ(symlink((dir / "links/chain1").c_str(), (dir / "links/chain2").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(target, OLD_TEXT);
        // An unusual mode, so that a file newly made with default permissions cannot match it by
        // chance.
        chmod(target.c_str(), 0751);
        edit(c.save_as, std::string("through ") + c.label);
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, c.save_as, "w"), TRUE) << message();
        EXPECT_EQ(read_file(target), std::string("through ") + c.label + "\n");
        EXPECT_EQ(stat_of(target).st_mode & 07777, 0751u);
        // All four links are checked in each round, since a rename onto a link's own name would
        // turn that link into a regular file and leave the target old.
        for (const char* link : {"abs", "rel", "chain1", "chain2"}) {
            struct stat st{};
            ASSERT_EQ(lstat((dir / "links/" + link).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        }
        // A temporary file could be left beside the target or beside the link, so both directories
        // are compared.
        EXPECT_EQ(directory_names(dir / "real"), "file.txt ");
        EXPECT_EQ(directory_names(dir / "links"), "abs chain1 chain2 rel ");
    }
}

TEST_F(SafeSaveTest, DanglingLinkCreatesTheFileItNames) {
    // The target does not exist yet, so the save has to create made.txt next to the link and leave
    // the link itself standing.
    ASSERT_EQ(symlink("made.txt", (dir / "link").c_str()), 0);
    edit(dir / "link", "fresh");
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, dir / "link", "w"), TRUE) << message();
    EXPECT_EQ(read_file(dir / "made.txt"), "fresh\n");
    struct stat st{};
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SafeSaveTest, HardLinkedFileStaysOneInodeWithAllItsNames) {
    std::string a = dir / "a", b = dir / "b";
    write_file(a, OLD_TEXT);
    // With two names a rename would move only one of them to the new text and leave the other on
    // the old inode, so the file has to be rewritten in place.
    ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
    ino_t inode = stat_of(a).st_ino;
    // The order matters: the first save writes 44 bytes and the second 6, so without cutting the
    // file to its new length 38 bytes of the longer text would remain.
    for (std::string_view text : {"a much longer text than before\nsecond\nthird", "short"}) {
        edit(a, text);
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, a, "w"), TRUE) << message();
        // Read through the name that was not saved, which shows that both names still lead to the
        // same contents.
        EXPECT_EQ(read_file(b), std::string(text) + "\n");
        EXPECT_EQ(stat_of(a).st_ino, inode);
        EXPECT_EQ(stat_of(a).st_nlink, 2u);
        EXPECT_EQ(directory_names(dir.path), "a b ");
    }
}

TEST_F(SafeSaveTest, SsaveOffStillKeepsABackupWhileWritingInPlace) {
    // The file has one name and could be replaced by a rename; with ssave off it is rewritten in
    // place all the same, as the unchanged inode below shows.
    file_state.ssave = false;
    std::string f = dir / "f";
    write_file(f, OLD_TEXT);
    ino_t inode = stat_of(f).st_ino;
    edit(f, "in place");
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
    EXPECT_EQ(read_file(f), "in place\n");
    EXPECT_EQ(stat_of(f).st_ino, inode);
    EXPECT_EQ(directory_names(dir.path), "f ");
    // The second save fails while rewriting in place. What must come back is the text of the first
    // save, not OLD_TEXT, and the backup that made this possible must be gone from the directory.
    file_state.save_fault = SaveFault::WRITE;
    edit(f, "never");
    EXPECT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), FALSE);
    EXPECT_EQ(read_file(f), "in place\n");
    EXPECT_EQ(directory_names(dir.path), "f ");
}

TEST_F(SafeSaveTest, RefusesWhatCannotBeSavedAndChangesNothing) {
    mkdir((dir / "sub").c_str(), 0755);
    // Opening a fifo for writing waits until somebody reads from it, so the refusal has to come
    // before such an open or the test would hang.
    mkfifo((dir / "fifo").c_str(), 0644);
    write_file(dir / "ro", OLD_TEXT);
    // The test runs for root too, who can open a 0444 file for writing in spite of its mode. The
    // refusal therefore cannot rest on a failed open alone.
    chmod((dir / "ro").c_str(), 0444);
    struct { std::string name, message; } cases[] = {
        {dir / "sub", "Cannot write to a directory"},
        {dir / "fifo", "Cannot write: not a regular file"},
        {dir / "ro", "File is read-only"},
        {"/dev/null", "Cannot write: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.name, "text");
        EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
        EXPECT_EQ(message(), c.message);
        // The flag must outlive the refusal, or the buffer would count as saved though its text
        // reached no file.
        EXPECT_TRUE(buffer()->flags & BF_CHANGED);
    }
    EXPECT_EQ(read_file(dir / "ro"), OLD_TEXT);
    EXPECT_EQ(stat_of(dir / "ro").st_mode & 0777, 0444u);
    EXPECT_EQ(directory_names(dir.path), "fifo ro sub ");
    EXPECT_TRUE(S_ISFIFO(stat_of(dir / "fifo").st_mode));
}

TEST_F(SafeSaveTest, FailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
    // The first five cases have one name and go the way of temporary file and rename. The last
    // three have a hard link and go the way of backup and rewriting in place, so CREATE and WRITE
    // are tried on both ways.
    struct { SaveFault fault; bool hard_link; const char* message_start; } cases[] = {
        {SaveFault::CREATE, false, "Cannot open file for writing"},
        {SaveFault::WRITE, false, "Write I/O error"},
        {SaveFault::SYNC, false, "Write I/O error"},
        {SaveFault::CLOSE, false, "Error closing file"},
        {SaveFault::RENAME, false, "Cannot replace the file"},
        {SaveFault::BACKUP, true, "Cannot make a backup copy"},
        {SaveFault::CREATE, true, "Cannot open file for writing"},
        {SaveFault::WRITE, true, "Write I/O error"},
    };
    std::string f = dir / "f", other = dir / "g";
    write_file(f, OLD_TEXT);
    for (const auto& c : cases) {
        // The trace packs both values into one number: ten times the fault's value, plus 1 for a
        // hard link.
        SCOPED_TRACE(static_cast<int>(c.fault) * 10 + c.hard_link);
        // The second name from the round before must go, or a case without hard link would still
        // find two names and be rewritten in place. In the first round there is nothing to remove.
        unlink(other.c_str());
        if (c.hard_link) {
            ASSERT_EQ(link(f.c_str(), other.c_str()), 0);
        }
        // Taken after the link is made, so it is either one name or two, and the failed save has
        // to leave exactly that list.
        std::string names = directory_names(dir.path);
        file_state.save_fault = c.fault;
        edit(f, "a new text that must not arrive\nat all");
        EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
        // OLD_TEXT was written once, before the loop, so damage done in one case would also be
        // seen in the cases after it.
        EXPECT_EQ(read_file(f), OLD_TEXT);
        EXPECT_EQ(directory_names(dir.path), names);
        // rfind with position 0 can match only at the start of the string, so this asks whether
        // the message begins with the expected words.
        EXPECT_EQ(message().rfind(c.message_start, 0), 0u) << message();
        EXPECT_NE(message().find("file not saved"), std::string::npos) << message();
        EXPECT_TRUE(buffer()->flags & BF_CHANGED);
    }
}

TEST_F(SafeSaveTest, FailedAppendIsCutBackAndFailedNewFileIsNotLeft) {
    std::string f = dir / "log";
    write_file(f, OLD_TEXT);
    file_state.save_fault = SaveFault::WRITE;
    // The buffer belongs to another name than the files written below: the name passed to
    // write_buffer_to_file decides where the text goes.
    edit(dir / "other", "appended");
    // An append writes to the old file itself, so after the failure the file must be cut back to
    // its former 22 bytes.
    EXPECT_EQ(write_buffer_to_file(text_state.current_buffer, f, "a"), FALSE);
    EXPECT_EQ(read_file(f), OLD_TEXT);
    // The fault is still set from above. No old file exists here, so the right state after the
    // failure is no file at all, not an empty or partial one.
    EXPECT_EQ(write_buffer_to_file(text_state.current_buffer, dir / "new", "w"), FALSE);
    EXPECT_FALSE(exists(dir / "new"));
    file_state.save_fault = SaveFault::NONE;
    EXPECT_EQ(write_buffer_to_file(text_state.current_buffer, f, "a"), TRUE);
    EXPECT_EQ(read_file(f), OLD_TEXT + "appended\n");
}

// A small tmpfs of our own; skipped where the machine cannot mount.
class TmpfsTest : public SafeSaveTest {
protected:
    std::string mount_point;
    bool mounted = false;
    void mount_tmpfs(const char* options) {
        mount_point = dir / "mnt";
        mkdir(mount_point.c_str(), 0755);
        mounted = mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options) == 0;
    }
    // GoogleTest calls this after a skipped or failed test as well, and before the fixture's
    // members are destroyed, so the mount is detached while dir still exists. MNT_DETACH works
    // even if something in it is still in use.
    void TearDown() override {
        if (mounted) umount2(mount_point.c_str(), MNT_DETACH);
    }
};

TEST_F(TmpfsTest, FullDiskLeavesTheOldFile) {
    mount_tmpfs("size=64k");
    if (!mounted) GTEST_SKIP() << "cannot mount tmpfs here";
    std::string f = mount_point + "/f", twin = mount_point + "/twin";
    write_file(f, OLD_TEXT);
    std::string big;
    // The line is 42 bytes long, so the text comes to 168000 bytes, well over the 65536 the mount
    // can hold.
    for (int i = 0; i < 4000; i++) big += "a line that fills the little disk quickly\n";
    // First the new text does not fit beside the old file, then, with a twin, it does not fit into
    // the file itself and the old contents have to be put back on the full disk.
    for (bool hard_link : {false, true}) {
        SCOPED_TRACE(hard_link);
        if (hard_link) {
            ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
        }
        std::string names = directory_names(mount_point);
        edit(f, big);
        EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
        EXPECT_NE(message().find("No space left on device"), std::string::npos) << message();
        EXPECT_EQ(read_file(f), OLD_TEXT);
        EXPECT_EQ(directory_names(mount_point), names);
        EXPECT_TRUE(buffer()->flags & BF_CHANGED);
    }
}

TEST_F(TmpfsTest, NoFreeInodeLeavesTheOldFile) {
    mount_tmpfs("nr_inodes=6,size=1m");
    if (!mounted) GTEST_SKIP() << "cannot mount tmpfs here";
    std::string f = mount_point + "/f";
    write_file(f, OLD_TEXT);
    // The root directory and f take inodes as well, so the six run out before ten files are made.
    // The fillers stay in place after close and go on holding theirs.
    for (int i = 0; i < 10; i++) {
        int fd = open((mount_point + "/fill" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) break;
        close(fd);
    }
    std::string names = directory_names(mount_point);
    edit(f, "new");
    // Rewriting f itself would need no new inode, but with no room beside it for a temporary file
    // or a backup the save is expected to fail rather than put the old text at risk.
    EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
    EXPECT_EQ(read_file(f), OLD_TEXT);
    EXPECT_EQ(directory_names(mount_point), names);
}

TEST_F(TmpfsTest, ReadOnlyFileSystemRefusesAndKeepsTheFile) {
    mount_tmpfs("size=1m");
    if (!mounted) GTEST_SKIP() << "cannot mount tmpfs here";
    std::string f = mount_point + "/f";
    write_file(f, OLD_TEXT);
    // The file had to be written before this step; from here on a write fails for root too,
    // whatever the permission bits say.
    ASSERT_EQ(mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
    edit(f, "new");
    EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
    EXPECT_EQ(read_file(f), OLD_TEXT);
    EXPECT_TRUE(buffer()->flags & BF_CHANGED);
}

// Runs fn in a child process; returns its exit status.
template <typename F> int in_child(F fn) {
    pid_t pid = fork();
    // _exit skips destructors and exit handlers, so the child cannot clean up directories or
    // finish the test run in the parent's place. What fn changes, such as user, limits,
    // environment or editor state, stays in the child's copy of the process.
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is told apart from an exit by adding 100: SIGKILL, number 9, gives 109,
    // while the functions passed in here return 0 to 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SafeSaveTest, FileSizeLimitIsAnErrorThatLeavesTheOldFile) {
    std::string f = dir / "f";
    write_file(f, OLD_TEXT);
    std::string big(200'000, 'z');
    edit(f, big);
    int code = in_child([&] {
        // The text needs 200001 bytes and the limit allows 8192. Going over it raises SIGXFSZ,
        // which kills by default; with that signal ignored the write fails with an error instead.
        // The limit is set in the child, where it cannot hit the test program's own output.
        struct rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        int status = write_buffer_to_file(text_state.current_buffer, f, "w");
        bool told = message_state.lastmesg.find("File too large") != std::string::npos;
        return status == FALSE && told ? 0 : 1;
    });
    EXPECT_EQ(code, 0);  // not killed by SIGXFSZ, the failure reported
    EXPECT_EQ(read_file(f), OLD_TEXT);
    EXPECT_EQ(directory_names(dir.path), "f ");
}

TEST_F(SafeSaveTest, UnwritableDirectoryFallsBackToInPlaceOrFailsCleanly) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Root owns the directory, so the other user can write to f, which is his, but can make no
    // temporary file or backup next to it.
    chmod(dir.path.c_str(), 0755);
    std::string f = dir / "f";
    write_file(f, OLD_TEXT);
    ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
    ScratchDir spare, closed;
    chmod(spare.path.c_str(), 0777);
    chmod(closed.path.c_str(), 0755);
    auto save_as_nobody = [&](const std::string& tmpdir) {
        return in_child([&] {
            setenv("TMPDIR", tmpdir.c_str(), 1);
            // Groups are given up before the user id, because after setuid the process no longer
            // has the right to change them. The 2 keeps a failed switch of user apart from a
            // failed save, which is 1.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 2;
            return write_buffer_to_file(text_state.current_buffer, f, "w") == TRUE ? 0 : 1;
        });
    };
    ino_t inode = stat_of(f).st_ino;
    edit(f, "no backup possible");
    // Neither the file's directory nor TMPDIR accepts a backup, so the save must fail before it
    // touches f.
    EXPECT_EQ(save_as_nobody(closed.path), 1);
    EXPECT_EQ(read_file(f), OLD_TEXT);
    EXPECT_EQ(directory_names(dir.path), "f ");
    edit(f, "written in place");
    // Now TMPDIR can take the backup. The file is rewritten under its old inode, and the backup is
    // removed from spare afterwards.
    EXPECT_EQ(save_as_nobody(spare.path), 0);
    EXPECT_EQ(read_file(f), "written in place\n");
    EXPECT_EQ(stat_of(f).st_ino, inode);
    EXPECT_EQ(directory_names(spare.path), "");
}

// The named extended attribute's value, or nullopt when the file has none of that name.
std::optional<std::string> attribute(const std::string& file, const char* name) {
    char value[4096];
    ssize_t n = getxattr(file.c_str(), name, value, sizeof value);
    // A value longer than the buffer is an error for getxattr and also ends here as nullopt. An
    // empty value gives length 0 and so an empty string, which still counts as present.
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<size_t>(n));
}

// Whether user extended attributes and POSIX ACLs can be set in dir (a tmpfs mounted
// without user xattrs has neither); says why not.
bool attributes_supported(const std::string& dir, std::string& why) {
    // The probe is made in the directory under test, because support depends on the filesystem it
    // lies on.
    std::string probe = dir + "/probe";
    write_file(probe, "");
    bool user = setxattr(probe.c_str(), "user.ozmin.probe", "1", 1, 0) == 0;
    // Kept at once, since the calls that follow may change errno before the reason is put
    // together.
    int error = errno;
    std::string command = "setfacl -m u:65534:r " + probe + " 2>/dev/null";
    bool acl = user && std::system(command.c_str()) == 0;
    // Removed before the test goes on, or the later listings of the directory would contain it.
    unlink(probe.c_str());
    if (!user) why = std::string("no user extended attributes here: ") + std::strerror(error);
    else if (!acl) why = "no POSIX ACLs here (or setfacl, from the acl package, is missing)";
    return user && acl;
}

int run(const std::string& command) { return std::system(command.c_str()); }

TEST_F(SafeSaveTest, ExtendedAttributesAndTheAclComeAlong) {
    std::string why;
    if (!attributes_supported(dir.path, why)) GTEST_SKIP() << why;
    std::string f = dir / "shared";
    write_file(f, OLD_TEXT);
    chmod(f.c_str(), 0640);
    ASSERT_EQ(setxattr(f.c_str(), "user.ozmin.note", "keep me", 7, 0), 0);
    // Another user may write; the owning group still only reads (the mask is rw).
    ASSERT_EQ(run("setfacl -m u:65534:rw " + f), 0);
    auto acl = attribute(f, "system.posix_acl_access");
    ASSERT_TRUE(acl);
    // Read after setfacl, which changes it: the group bits now show the mask, rw, so 0640 has
    // become 0660. A save that carried over only these bits would let the owning group write,
    // which the ACL denies; hence the comparison of the ACL itself above the mode.
    mode_t mode = stat_of(f).st_mode & 07777;
    edit(f, "new text");
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
    EXPECT_EQ(read_file(f), "new text\n");
    EXPECT_EQ(attribute(f, "user.ozmin.note"), "keep me");
    EXPECT_EQ(attribute(f, "system.posix_acl_access"), acl) << "the ACL is lost";
    EXPECT_EQ(stat_of(f).st_mode & 07777, mode);
    EXPECT_EQ(directory_names(dir.path), "shared ");
}

TEST_F(SafeSaveTest, AclInheritedFromTheDirectoryIsNotAdded) {
    std::string why;
    if (!attributes_supported(dir.path, why)) GTEST_SKIP() << why;
    std::string f = dir / "plain";
    write_file(f, OLD_TEXT);
    chmod(f.c_str(), 0644);
    // f already exists and stays without an ACL, but a temporary file made in this directory from
    // now on inherits one, and the save has to take it off before the file takes f's place.
    ASSERT_EQ(run("setfacl -d -m u:65534:rwx " + dir.path), 0);  // new files get an ACL
    edit(f, "new text");
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
    EXPECT_EQ(read_file(f), "new text\n");
    EXPECT_FALSE(attribute(f, "system.posix_acl_access")) << "the file gained an ACL";
    EXPECT_EQ(stat_of(f).st_mode & 07777, 0644u);
}

// When the new file cannot be made the old one's twin or put in its place, the file
// is rewritten in place: same inode, attributes untouched, no backup left.
TEST_F(SafeSaveTest, ReplacementRefusedMeansRewritingInPlace) {
    struct { SaveFault fault; const char* label; } cases[] = {
        {SaveFault::ATTRIBUTES, "attributes cannot be carried"},
        {SaveFault::RENAME_REFUSED, "rename not permitted"},
    };
    std::string f = dir / "f";
    bool user_attributes = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(f, OLD_TEXT);
        chmod(f.c_str(), 0604);
        // Once setting the attribute fails, the flag stays false for the rest of the loop: only
        // the attribute check is dropped, and the checks of text, inode and mode still run.
        user_attributes = user_attributes && setxattr(f.c_str(), "user.ozmin.note", "x", 1, 0) == 0;
        ino_t inode = stat_of(f).st_ino;
        file_state.save_fault = c.fault;
        edit(f, "in place after all");
        // Unlike the other faults, these two must not make the save fail; the unchanged inode
        // below shows that it took the other way.
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
        EXPECT_EQ(message(), "[Wrote 1 line]");
        EXPECT_EQ(read_file(f), "in place after all\n");
        EXPECT_EQ(stat_of(f).st_ino, inode);
        EXPECT_EQ(stat_of(f).st_mode & 07777, 0604u);
        if (user_attributes) {
            EXPECT_EQ(attribute(f, "user.ozmin.note"), "x");
        }
        EXPECT_EQ(directory_names(dir.path), "f ");
    }
}

// Saving as an unprivileged user a file whose owner or group he cannot give a new
// file: the file is rewritten in place and keeps both.
TEST_F(SafeSaveTest, AnotherUsersFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // In the sticky directory a user who owns neither it nor the file may not rename over the
    // file. In the second case he may, but the new file would be his and he cannot give it to
    // root. In the third he cannot give it group 0, having left all other groups.
    struct { const char* label; mode_t dir_mode; uid_t uid; gid_t gid; } cases[] = {
        {"another user's file in a sticky directory", 01777, 0, 0},
        {"another user's file", 0777, 0, 0},
        {"his own file in a group he is not in", 0777, 65534, 0},
    };
    ScratchDir spare;
    chmod(spare.path.c_str(), 0777);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(chmod(dir.path.c_str(), c.dir_mode), 0);
        std::string f = dir / "f";
        write_file(f, OLD_TEXT);
        ASSERT_EQ(chown(f.c_str(), c.uid, c.gid), 0);
        // Writable for everybody, so that the other user can rewrite root's file in place.
        ASSERT_EQ(chmod(f.c_str(), 0666), 0);
        ino_t inode = stat_of(f).st_ino;
        edit(f, std::string("saved by nobody: ") + c.label);
        int code = in_child([&] {
            setenv("TMPDIR", spare.path.c_str(), 1);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 2;
            if (write_buffer_to_file(text_state.current_buffer, f, "w") != TRUE) {
                // Printed by the child, because its message_state is a copy that the parent does
                // not see.
                fprintf(stderr, "%s\n", message_state.lastmesg.c_str());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(read_file(f), std::string("saved by nobody: ") + c.label + "\n");
        EXPECT_EQ(stat_of(f).st_uid, c.uid);
        EXPECT_EQ(stat_of(f).st_gid, c.gid);
        EXPECT_EQ(stat_of(f).st_mode & 07777, 0666u);
        EXPECT_EQ(stat_of(f).st_ino, inode);
        EXPECT_EQ(directory_names(dir.path), "f ");
        EXPECT_EQ(directory_names(spare.path), "");
    }
}

// A save killed part way through an in-place rewrite leaves its backup; reading the
// file again names it, beside the file or in the temporary directory.
// TMPDIR set for the life of the record.
struct TmpdirSetting {
    std::optional<std::string> old;
    explicit TmpdirSetting(const std::string& dir) {
        // The value is copied before setenv can overwrite the memory v points to. A variable that
        // was not set leaves old empty, so the destructor removes it again instead of setting it
        // to an empty string.
        if (const char* v = getenv("TMPDIR")) old = v;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpdirSetting() {
        if (old) setenv("TMPDIR", old->c_str(), 1);
        else unsetenv("TMPDIR");
    }
};

TEST_F(SafeSaveTest, InterruptedRewriteIsReportedWhenTheFileIsReadAgain) {
    ScratchDir spare;
    chmod(spare.path.c_str(), 0777);
    // Set in the parent, not just in the child: the killed child leaves its backup there, and the
    // later read in this process has to search the same directory.
    TmpdirSetting tmpdir(spare.path);
    struct { const char* label; mode_t dir_mode; bool beside; } cases[] = {
        {"backup beside the file", 0777, true},
        {"directory closed: backup in the temporary directory", 0755, false},
    };
    std::string f = dir / "notes", twin = dir / "twin";
    auto read_again = [&](const std::string& name) {
        // The flag is still set from edit, since the save ran in the child and changed nothing in
        // this process.
        buffer()->flags &= ~BF_CHANGED;
        return read_file_into_buffer(name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        unlink(f.c_str());
        unlink(twin.c_str());
        for (const auto& e : std::filesystem::directory_iterator(spare.path)) unlink(e.path().c_str());
        ASSERT_EQ(chmod(dir.path.c_str(), c.dir_mode), 0);
        write_file(f, OLD_TEXT + "a long old tail that the new text does not cover\n");
        ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);  // two names: rewritten in place
        // Only another user is kept out of the closed directory.
        if (!c.beside && geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
        if (!c.beside) {
            ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
        }
        edit(f, "new");
        int code = in_child([&] {
            if (!c.beside && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                return 2;
            file_state.save_fault = SaveFault::KILLED;
            write_buffer_to_file(text_state.current_buffer, f, "w");
            return 0;
        });
        ASSERT_EQ(code, 100 + SIGKILL);
        std::string left = c.beside ? directory_names(dir.path) : directory_names(spare.path);
        ASSERT_NE(left.find("backup"), std::string::npos) << left;
        // The 4 bytes of the new text have replaced the 4 bytes "old " and the rest has not been
        // cut off yet: the file is a mixture of both texts, and the backup alone holds the old one
        // whole.
        ASSERT_EQ(read_file(f).rfind("new\nline 1\nold line 2\n", 0), 0u) << "the save did not stop part way";

        ASSERT_EQ(read_again(f), TRUE);
        std::string m = message();
        std::string prefix = "[Read 4 lines; interrupted save left backup ";
        ASSERT_EQ(m.rfind(prefix, 0), 0u) << m;
        // Cuts off the prefix and the closing bracket, which leaves the path of the backup.
        std::string backup = m.substr(prefix.size(), m.size() - prefix.size() - 1);
        EXPECT_EQ(backup.rfind(c.beside ? dir / ".notes.backup-" : spare / "ozmin-backup-", 0), 0u) << backup;
        EXPECT_EQ(read_file(backup), OLD_TEXT + "a long old tail that the new text does not cover\n");
        // The other name finds the backup in the temporary directory (by inode) too.
        ASSERT_EQ(read_again(twin), TRUE);
        // A backup beside the file carries the name notes, so reading twin does not find it. One
        // in the temporary directory is found by the inode, which both names share, and the
        // message is the same.
        EXPECT_EQ(message(), c.beside ? "[Read 4 lines]" : m);
        // Once the user has removed it, nothing more is said.
        unlink(backup.c_str());
        ASSERT_EQ(read_again(f), TRUE);
        EXPECT_EQ(message(), "[Read 4 lines]");
    }
}


// A save killed while it copies the backup, or once a replacing save has written its
// new file, leaves nothing that a read could report as a backup: no partial backup
// is ever under a backup's name. Where the filesystem has unnamed files nothing is
// left at all; elsewhere the temporary file is left and reported as one.
TEST_F(SafeSaveTest, KilledSaveLeavesNoPartialBackupAndNoTemporary) {
    std::string old_text;
    // The lines come to 288890 bytes, so a kill after the first block leaves a copy that is truly
    // incomplete.
    for (int i = 0; i < 20000; i++) old_text += "old line " + std::to_string(i) + "\n";  // > one copy block
    struct { const char* label; SaveFault fault; bool hard_link, unnamed; } cases[] = {
        {"killed copying the backup", SaveFault::KILLED_IN_BACKUP, true, true},
        {"killed copying the backup, no unnamed files", SaveFault::KILLED_IN_BACKUP, true, false},
        {"killed before the rename", SaveFault::KILLED_IN_REPLACE, false, true},
        {"killed before the rename, no unnamed files", SaveFault::KILLED_IN_REPLACE, false, false},
    };
    std::string f = dir / "notes", twin = dir / "twin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) unlink(e.path().c_str());
        write_file(f, old_text);
        if (c.hard_link) {
            ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
        }
        std::string names = directory_names(dir.path);
        edit(f, "new");
        int code = in_child([&] {
            file_state.save_fault = c.fault;
            // Set in the child alone, so the read further down runs with the parent's own
            // settings.
            file_state.no_unnamed_files = !c.unnamed;
            write_buffer_to_file(text_state.current_buffer, f, "w");
            return 0;
        });
        ASSERT_EQ(code, 100 + SIGKILL);
        // Both kills come before the old file is touched: its backup is not finished, or the new
        // file has not yet been renamed over it.
        EXPECT_EQ(read_file(f), old_text);
        std::string left = directory_names(dir.path);
        EXPECT_EQ(left.find(".backup-"), std::string::npos) << left;
        buffer()->flags &= ~BF_CHANGED;
        ASSERT_EQ(read_file_into_buffer(f), TRUE);
        // An unnamed file vanishes with the process that held it open, so the listing is the same
        // as before the save.
        if (c.unnamed) {
            EXPECT_EQ(left, names);
            EXPECT_EQ(message(), "[Read 20000 lines]");
            continue;
        }
        std::string prefix = "[Read 20000 lines; interrupted save left temporary file ";
        ASSERT_EQ(message().rfind(prefix, 0), 0u) << message();
        std::string temporary = message().substr(prefix.size(), message().size() - prefix.size() - 1);
        // This holds for the half-copied backup too: until it is complete it goes under a .save-
        // name, so nobody can take it for a usable backup.
        EXPECT_EQ(temporary.rfind(dir / ".notes.save-", 0), 0u) << temporary;
        // The name begins with a dot, which sorts before the letters, so it comes first in the
        // listing. The 1 skips the slash after the directory.
        EXPECT_EQ(left, temporary.substr(dir.path.size() + 1) + " " + names);
    }
}

// The backup of an in-place rewrite is complete under its name on either kind of
// filesystem, and the save removes it again.
TEST_F(SafeSaveTest, BackupIsMadeWithAndWithoutUnnamedFiles) {
    std::string f = dir / "notes", twin = dir / "twin";
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed);
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) unlink(e.path().c_str());
        write_file(f, OLD_TEXT);
        ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
        file_state.no_unnamed_files = !unnamed;
        edit(f, "new");
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
        // Read through the twin to show that the inode was kept in both rounds, however the backup
        // was made.
        EXPECT_EQ(read_file(twin), "new\n");
        EXPECT_EQ(directory_names(dir.path), "notes twin ");
    }
}


// A file whose path is as long as the system allows is saved both ways: the names
// made beside it (temporary file, backup) are cut to fit, and none is left.
TEST_F(SafeSaveTest, FileAtTheLongestPathIsSaved) {
    // Directories up to 200 bytes short of the limit, then a name of 199 bytes.
    const size_t deep_size = PATH_MAX - 1 - 200;
    std::string deep = dir.path;
    while (deep.size() < deep_size) {
        // Each step adds a slash and at most 200 letters, and the last one just what is missing.
        // With a limit of 3895 and a start of 20 bytes, nineteen full steps reach 3839, and a
        // slash and 55 letters fill the rest.
        deep += "/" + std::string(std::min<size_t>(200, deep_size - deep.size() - 1), 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << deep.size();
    }
    std::string f = deep + "/" + std::string(196, 'f') + ".tx";
    // PATH_MAX counts the closing NUL, so one byte less is the longest usable path: deep, a slash
    // and 199 bytes of name. Any longer name beside the file would no longer fit, which is what
    // the save has to cope with.
    ASSERT_EQ(f.size(), static_cast<size_t>(PATH_MAX - 1));
    for (bool hard_link : {false, true}) {
        SCOPED_TRACE(hard_link);
        write_file(f, OLD_TEXT);
        std::string twin = deep + "/twin";
        // Removes a twin left by an earlier round, so that the number of names, and with it the
        // way of saving, depends on hard_link alone.
        unlink(twin.c_str());
        if (hard_link) {
            ASSERT_EQ(link(f.c_str(), twin.c_str()), 0);
        }
        std::string names = directory_names(deep);
        edit(f, "new");
        ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, f, "w"), TRUE) << message();
        EXPECT_EQ(read_file(f), "new\n");
        EXPECT_EQ(directory_names(deep), names);
    }
}

}  // namespace
