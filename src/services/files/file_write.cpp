// Writing a buffer to its file without ever losing the old text.
//
// An existing file with one name is replaced: a new file is made in the file's own
// directory (unnamed where the filesystem allows, see save_backup.h), written, given
// the file's owner, group, extended attributes (its ACL too) and permission bits,
// fsync'ed, named and renamed over the file, and the directory is fsync'ed. A file
// with other hard links (or any file while $ssave is off), and one whose replacement
// could not be made, put in place or given all of that (another user's file, a
// directory we may not write), is rewritten in place, but only after a complete
// backup copy exists; a failure copies the backup back. An append that fails is cut
// back to the old size. Whatever fails, the old file stays as it was and no temporary
// file is left; a save killed part way leaves no partial file under a backup's name.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "services/core/hooks.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "services/files/buffer_naming.h"
#include "services/files/file_attributes.h"
#include "services/files/file_io.h"
#include "services/files/file_write.h"
#include "services/files/save_backup.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;

struct SaveResult {
    bool ok = true;
    int64_t count = 0;    // lines written
    std::string problem;  // the failure message (when !ok)
};

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Signals that end or stop the editor wait until the save is over, so none (a kill
// from outside, a hangup, the deadline of one) can leave a file half written.
struct SaveSignalBlock {
    sigset_t old;
    SaveSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGXCPU, SIGALRM}) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~SaveSignalBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    SaveSignalBlock(const SaveSignalBlock&) = delete;
    SaveSignalBlock& operator=(const SaveSignalBlock&) = delete;
};

// The buffer's line ends are those of every line written while a save runs.
struct LineEndsOfBuffer {
    explicit LineEndsOfBuffer(const Buffer* buffer) { file_state.write_crlf = buffer->crlf; }
    ~LineEndsOfBuffer() { file_state.write_crlf = false; }
    LineEndsOfBuffer(const LineEndsOfBuffer&) = delete;
    LineEndsOfBuffer& operator=(const LineEndsOfBuffer&) = delete;
};

bool fault(SaveFault step, int error = EIO) {
    if (file_state.save_fault != step) return false;
    errno = error;
    return true;
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

void fail(SaveResult& r, std::string_view what) {
    r.ok = false;
    r.problem = std::string(what) + ": " + std::strerror(errno);
}

// Writes the buffer's visible lines into the opened descriptor `fd`, which the file
// layer takes over.
void write_lines(int fd, Buffer* buffer, SaveResult& r) {
    file_adopt_write(fd);
    write_message("[Writing...]");
    Line* header = buffer->header_line;
    for (Line* line = header->next; line != header; line = line->next) {
        if (file_put_line(line->text(), line->used) != FILE_OK) {
            errno = file_state.io_errno;
            fail(r, "Write I/O error");
            return;
        }
        r.count++;
    }
    if (fault(SaveFault::WRITE)) fail(r, "Write I/O error");
}

// Syncs and closes the open output; the descriptor is gone afterwards either way.
void finish_output(SaveResult& r) {
    if (r.ok && file_sync() != FILE_OK) {
        errno = file_state.io_errno;
        fail(r, "Write I/O error");
    } else if (r.ok && fault(SaveFault::SYNC)) {
        fail(r, "Write I/O error");
    }
    int saved = errno;
    FileStatus closed = file_close();
    errno = closed == FILE_OK ? saved : file_state.io_errno;
    if (r.ok && (closed != FILE_OK || fault(SaveFault::CLOSE))) fail(r, "Error closing file");
    if (!r.ok) file_io_reset();
}

void write_new(Buffer* buffer, const std::string& target, SaveResult& r) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 || fault(SaveFault::CREATE)) {
        if (fd >= 0) {
            ::close(fd);
            unlink(target.c_str());
        }
        fail(r, "Cannot open file for writing");
        return;
    }
    write_lines(fd, buffer, r);
    finish_output(r);
    // A new file that could not be written whole is not left half there.
    if (!r.ok) unlink(target.c_str());
    else sync_directory(directory_of(target));
}

void write_in_place(Buffer* buffer, const std::string& target, const struct stat& st,
                    SaveResult& r);

// Permission refusals: the file itself may still be rewritten in place.
bool refused(int error) { return error == EPERM || error == EACCES; }

// Whether a new file can be given the old one's owner and group: a user may give a
// file only to himself and to one of his groups.
bool may_keep_owner(const struct stat& st) {
    if (geteuid() == 0) return true;
    if (st.st_uid != geteuid()) return false;
    if (st.st_gid == getegid()) return true;
    int n = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(n > 0 ? n : 0));
    n = getgroups(n, groups.data());
    for (int i = 0; i < n; i++)
        if (groups[static_cast<size_t>(i)] == st.st_gid) return true;
    return false;
}

// Gives the written new file the old one's owner, group, extended attributes and
// mode, in that order (a new owner clears set-id bits, the mode set last makes the
// ACL mask the old group bits); false unless the result is exactly the old file's.
bool give_old_identity(int fd, const std::string& target, const struct stat& st) {
    if (fault(SaveFault::ATTRIBUTES)) return false;
    if (fchown(fd, st.st_uid, st.st_gid) != 0 || !carry_extended_attributes(target, fd) ||
        fchmod(fd, st.st_mode & 07777) != 0)
        return false;
    struct stat made{};
    return fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
           (made.st_mode & 07777) == (st.st_mode & 07777);
}

// Replaces the file by a new one; where the new one could not be made, put in its
// place, or made the old one's twin (owner, group, mode, attributes), the file is
// rewritten in place instead.
void write_replacing(Buffer* buffer, const std::string& target, const struct stat& st,
                     SaveResult& r) {
    if (!may_keep_owner(st)) return write_in_place(buffer, target, st, r);
    std::string temp;  // empty while the new file has no name
    int fd = save_temporary_create(target, temp);
    if (fd < 0 && refused(errno)) return write_in_place(buffer, target, st, r);
    int keep = fd < 0 ? -1 : dup(fd);
    if (keep < 0 || fault(SaveFault::CREATE)) {
        if (fd >= 0) {
            ::close(fd);
            if (!temp.empty()) unlink(temp.c_str());
        }
        if (keep >= 0) ::close(keep);
        fail(r, "Cannot open file for writing");
        return;
    }
    write_lines(fd, buffer, r);
    finish_output(r);
    if (file_state.save_fault == SaveFault::KILLED_IN_REPLACE) raise(SIGKILL);
    // The text goes first: writing clears set-id bits and file capabilities.
    bool twin = r.ok && give_old_identity(keep, target, st);
    if (twin && fsync(keep) != 0) fail(r, "Write I/O error");
    // The new file gets a name only now, complete, for the rename over the old one.
    if (r.ok && twin && !save_temporary_name(keep, target, temp)) {
        // No name to be had beside the file (a path at the system's limit): in place.
        if (refused(errno) || errno == ENAMETOOLONG) twin = false;
        else fail(r, "Cannot replace the file");
    }
    ::close(keep);
    bool fall_back = r.ok && !twin;
    if (r.ok && twin && (fault(SaveFault::RENAME) || fault(SaveFault::RENAME_REFUSED, EPERM) ||
                         rename(temp.c_str(), target.c_str()) != 0)) {
        if (refused(errno)) fall_back = true;
        else fail(r, "Cannot replace the file");
    }
    if (!r.ok || fall_back) {
        if (!temp.empty()) unlink(temp.c_str());
        if (fall_back) {
            r.count = 0;
            write_in_place(buffer, target, st, r);
        }
        return;
    }
    sync_directory(directory_of(target));
}

// Rewrites the file in its own inode once a full backup copy exists.
void write_in_place(Buffer* buffer, const std::string& target, const struct stat& st,
                    SaveResult& r) {
    // The backup bears its name only once it is complete (a kill meanwhile leaves none).
    std::string backup;
    int original = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    int copy = original < 0 ? -1 : save_backup_make(target, st, original, backup);
    int saved = errno;
    if (original >= 0) ::close(original);
    if (copy < 0) {
        errno = saved;
        fail(r, "Cannot make a backup copy");
        return;
    }
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || fault(SaveFault::CREATE)) {
        saved = errno;
        if (fd >= 0) ::close(fd);
        ::close(copy);
        unlink(backup.c_str());
        errno = saved;
        fail(r, "Cannot open file for writing");
        return;
    }
    write_lines(fd, buffer, r);
    if (file_state.save_fault == SaveFault::KILLED) {
        file_sync();  // the new text is there, the old tail not yet cut off
        raise(SIGKILL);
    }
    if (r.ok && file_sync() != FILE_OK) {
        errno = file_state.io_errno;
        fail(r, "Write I/O error");
    }
    if (r.ok) {
        off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ftruncate(fd, end) != 0) fail(r, "Write I/O error");
    }
    finish_output(r);
    if (!r.ok) {
        // Put the old bytes back from the copy.
        int back = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        bool restored = back >= 0 && lseek(copy, 0, SEEK_SET) == 0 && copy_file_bytes(copy, back) &&
                        ftruncate(back, st.st_size) == 0 && fsync(back) == 0;
        if (back >= 0 && ::close(back) != 0) restored = false;
        if (!restored) {
            ::close(copy);
            r.problem += "; the old text is kept in " + backup;
            return;
        }
    }
    ::close(copy);
    unlink(backup.c_str());
}

void write_appending(Buffer* buffer, const std::string& target, const struct stat& st,
                     SaveResult& r) {
    int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || fault(SaveFault::CREATE)) {
        if (fd >= 0) ::close(fd);
        fail(r, "Cannot open file for writing");
        return;
    }
    int keep = dup(fd);
    write_lines(fd, buffer, r);
    finish_output(r);
    // A failed append is cut back to what the file held before.
    if (!r.ok && keep >= 0) {
        if (ftruncate(keep, st.st_size) != 0 || fsync(keep) != 0)
            r.problem += "; the file may hold part of the text";
    }
    if (keep >= 0) ::close(keep);
}

}  // namespace

bool file_is_read_only(const std::string& target, const struct stat& st) {
    return access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

std::string resolve_links(const std::string& name) {
    std::string path = name;
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
        if (n < 0) return path;
        std::string next(target.data(), static_cast<size_t>(n));
        path = next[0] == '/' ? next : directory_of(path) + next;
    }
    return path;
}

int write_buffer_to_file(Buffer* buffer, const std::string& file_name, std::string_view mode) {
    if (!buffer) return FALSE;
    run_hook(hook_state.writehook);
    bool append = !mode.empty() && mode[0] == 'a';
    if (file_name.empty()) {
        write_message("No file name");
        return FALSE;
    }
    std::string target = resolve_links(file_name);
    struct stat st{};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        write_message("Cannot write to a directory");
        return FALSE;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        write_message("Cannot write: not a regular file");
        return FALSE;
    }
    if (exists && file_is_read_only(target, st)) {
        write_message("File is read-only");
        return FALSE;
    }
    int status = prepare_encryption(buffer);
    if (status != TRUE) return status;

    // The terminal stays raw, so keys typed meanwhile wait as keys.
    SaveResult r;
    {
        SaveSignalBlock hold;
        // A file read with CR LF line ends gets them back.
        LineEndsOfBuffer line_ends(buffer);
        if (!exists) write_new(buffer, target, r);
        else if (append) write_appending(buffer, target, st, r);
        else if (file_state.ssave && st.st_nlink == 1) write_replacing(buffer, target, st, r);
        else write_in_place(buffer, target, st, r);
    }

    if (!r.ok) {
        write_message("%s; file not saved", r.problem);
        return FALSE;
    }
    if (!append) {
        remember_file_identity(buffer, file_name);
        // The line ends $lterm wrote are the file's now.
        if (!file_state.lterm.empty()) buffer->crlf = file_state.lterm == "\r\n";
    }
    write_message("[Wrote %D line%s]", static_cast<long long>(r.count), r.count > 1 ? "s" : "");
    return TRUE;
}
