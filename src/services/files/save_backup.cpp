// Backups of in-place rewrites and the temporary files of replacing saves: made so
// that a name always stands for a complete file, and looked for when a file is read.
#include "services/files/save_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <string_view>
#include <vector>

#include "services/files/file_io.h"
#include "services/files/temp_name.h"

namespace {

constexpr size_t BASE_BESIDE_MAX = 200;  // keeps the name within NAME_MAX
constexpr size_t BASE_IN_TEMP_MAX = 120;
constexpr std::string_view UNIQUE = "XXXXXX";
constexpr int NAME_TRIES = 100;
constexpr size_t COPY_BLOCK = 64 * 1024;

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path, size_t max) {
    std::string base = path.substr(directory_of(path).size());
    if (base.size() > max) base.resize(max);
    return base;
}

// The name beside the file is cut so that, as a path, it stays within PATH_MAX too.
std::string prefix_beside(const std::string& target, std::string_view kind) {
    size_t around = directory_of(target).size() + kind.size() + 3 + UNIQUE.size();
    size_t room = around < PATH_MAX - 1 ? PATH_MAX - 1 - around : 0;
    return "." + base_of(target, std::min(BASE_BESIDE_MAX, room)) + "." + std::string(kind) + "-";
}

std::string prefix_in_temp(const struct stat& st, std::string_view kind) {
    return "ozmin-" + std::string(kind) + "-" + std::to_string(static_cast<uint64_t>(st.st_dev)) +
           "-" + std::to_string(static_cast<uint64_t>(st.st_ino)) + "-";
}

// Where a backup may go: beside the file, else in the temporary directory.
struct Place {
    std::string directory;
    std::string backup;     // name template ending in XXXXXX
    std::string temporary;  // the same for the copy while it is made
};

std::vector<Place> places_for(const std::string& target, const struct stat& st) {
    std::string base = base_of(target, BASE_IN_TEMP_MAX) + "-" + std::string(UNIQUE);
    std::string beside = directory_of(target), temp = temp_directory();
    return {{beside, beside + prefix_beside(target, "backup") + std::string(UNIQUE),
             beside + prefix_beside(target, "save") + std::string(UNIQUE)},
            {temp, temp + prefix_in_temp(st, "backup") + base, temp + prefix_in_temp(st, "save") + base}};
}

// Replaces the trailing XXXXXX by random letters and digits.
void fill_unique(std::string& name) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[UNIQUE.size()] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        for (size_t i = 0; i < sizeof random; i++) random[i] = static_cast<unsigned char>(::random());
    }
    size_t at = name.size() - UNIQUE.size();
    for (size_t i = 0; i < UNIQUE.size(); i++) name[at + i] = letters[random[i] % letters.size()];
}

// An unnamed file in the directory, or -1 (errno set).
int open_unnamed(const std::string& directory) {
    if (file_state.no_unnamed_files) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// A named file from the template (O_EXCL, mode 0600), or -1 (errno set).
int create_named(std::string& name) {
    std::vector<char> tpl(name.begin(), name.end());
    tpl.push_back('\0');
    int fd = mkostemp(tpl.data(), O_CLOEXEC);
    name = tpl.data();
    return fd;
}

// Links the unnamed file fd under a free name made from the template.
bool link_unnamed(int fd, std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string tpl = name;
    for (int i = 0; i < NAME_TRIES; i++) {
        name = tpl;
        fill_unique(name);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        // Without /proc the descriptor itself may be linked (that takes a privilege).
        if (errno == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Renames `from` to a free name made from the template, never over another file.
bool rename_to_free_name(const std::string& from, std::string& name) {
    std::string tpl = name;
    for (int i = 0; i < NAME_TRIES; i++) {
        name = tpl;
        fill_unique(name);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A filesystem without the flag: a link cannot take an existing name either.
        if (link(from.c_str(), name.c_str()) == 0) {
            unlink(from.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// mkstemp's six letters or digits end the name.
bool ends_unique(std::string_view name, size_t prefix_size) {
    if (name.size() < prefix_size + UNIQUE.size()) return false;
    for (char c : name.substr(name.size() - UNIQUE.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

struct Newest {
    std::string& name;
    int& count;
    int64_t ns = 0;
};

void collect(const std::string& dir, const std::string& prefix, bool exact_prefix,
             const struct stat& file, Newest& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix || !ends_unique(name, prefix.size())) continue;
        // Beside the file the name is the prefix and the six letters, nothing else.
        if (exact_prefix && name.size() != prefix.size() + UNIQUE.size()) continue;
        std::string path = dir + std::string(name);
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_uid != geteuid() && st.st_uid != file.st_uid) continue;
        int64_t ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (found.count++ == 0 || ns > found.ns) {
            found.name = path;
            found.ns = ns;
        }
    }
    closedir(d);
}

}  // namespace

bool copy_file_bytes(int from, int to) {
    std::vector<char> block(COPY_BLOCK);
    for (bool first = true;; first = false) {
        // A test stands for a save killed while the copy is only part made.
        if (!first && file_state.save_fault == SaveFault::KILLED_IN_BACKUP) raise(SIGKILL);
        ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t m = ::write(to, block.data() + done, static_cast<size_t>(n - done));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) {
                if (m == 0) errno = ENOSPC;
                return false;
            }
            done += m;
        }
    }
}

int save_backup_make(const std::string& target, const struct stat& st, int original,
                     std::string& name) {
    int error = EIO;
    for (const Place& place : places_for(target, st)) {
        // Unnamed first; where the filesystem cannot, or the link fails, named.
        for (bool unnamed : {true, false}) {
            std::string temp = place.temporary;
            int fd = unnamed ? open_unnamed(place.directory) : create_named(temp);
            if (fd < 0) {
                error = errno;
                continue;
            }
            bool copied = lseek(original, 0, SEEK_SET) == 0 && copy_file_bytes(original, fd) &&
                          fsync(fd) == 0;
            if (copied && file_state.save_fault == SaveFault::BACKUP) {
                errno = EIO;
                copied = false;
            }
            if (!copied) {
                int saved = errno;
                ::close(fd);
                if (!unnamed) unlink(temp.c_str());
                errno = saved;
                return -1;
            }
            name = place.backup;
            if (unnamed ? link_unnamed(fd, name) : rename_to_free_name(temp, name)) {
                sync_directory(place.directory);
                return fd;
            }
            error = errno;
            ::close(fd);
            if (!unnamed) unlink(temp.c_str());
        }
    }
    errno = error;
    return -1;
}

int save_temporary_create(const std::string& target, std::string& name) {
    name.clear();
    int fd = open_unnamed(directory_of(target));
    if (fd >= 0) return fd;
    name = directory_of(target) + prefix_beside(target, "save") + std::string(UNIQUE);
    return create_named(name);
}

bool save_temporary_name(int fd, const std::string& target, std::string& name) {
    if (!name.empty()) return true;
    name = directory_of(target) + prefix_beside(target, "save") + std::string(UNIQUE);
    if (link_unnamed(fd, name)) return true;
    name.clear();
    return false;
}

SaveBackups save_backups_find(const std::string& target, const struct stat& st) {
    SaveBackups found;
    Newest backups{found.newest, found.count}, temporaries{found.newest_temporary, found.temporaries};
    collect(directory_of(target), prefix_beside(target, "backup"), true, st, backups);
    collect(temp_directory(), prefix_in_temp(st, "backup"), false, st, backups);
    collect(directory_of(target), prefix_beside(target, "save"), true, st, temporaries);
    collect(temp_directory(), prefix_in_temp(st, "save"), false, st, temporaries);
    return found;
}
