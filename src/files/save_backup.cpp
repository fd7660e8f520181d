// Backups of in-place rewrites: made beside the file, or in the temporary directory,
// and looked for when the file is read again.
#include "files/save_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string_view>
#include <vector>

#include "files/temp_name.h"

namespace {

// Makes and finds backup copies whose names alone tie them to their file. Creation tries the
// file's own directory, then the temporary one; the search scans both, carrying one count and one
// newest time across the two scans. Both sides build names from the same prefix helpers, so
// changing a prefix hides backups made earlier.
constexpr size_t BASE_BESIDE_MAX = 200;  // keeps the name within NAME_MAX
constexpr size_t BASE_IN_TEMP_MAX = 120;
constexpr std::string_view UNIQUE = "XXXXXX";

// Keeps the slash: "/a/b.txt" gives "/a/", and a bare name gives an empty string, so a name can be
// appended directly.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path, size_t max) {
    std::string base = path.substr(directory_of(path).size());
    if (base.size() > max) base.resize(max);
    return base;
}

std::string prefix_beside(const std::string& target) {
    return "." + base_of(target, BASE_BESIDE_MAX) + ".backup-";
}

// Device and inode tell apart files of the same name from different directories. A rewrite in
// place keeps the inode, so the prefix still matches afterwards.
std::string prefix_in_temp(const struct stat& st) {
    return "ozmin-backup-" + std::to_string(static_cast<uint64_t>(st.st_dev)) + "-" +
           std::to_string(static_cast<uint64_t>(st.st_ino)) + "-";
}

int create_unique(std::string& name) {
    // mkostemp replaces the X's inside its argument, hence the writable, null-terminated copy.
    std::vector<char> tpl(name.begin(), name.end());
    tpl.push_back('\0');
    int fd = mkostemp(tpl.data(), O_CLOEXEC);
    name = tpl.data();
    return fd;
}

// mkstemp's six letters or digits end the name.
bool ends_unique(std::string_view name, size_t prefix_size) {
    // Stops the six-character ending from overlapping the prefix, and keeps the substr below in
    // range.
    if (name.size() < prefix_size + UNIQUE.size()) return false;
    for (char c : name.substr(name.size() - UNIQUE.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void collect(const std::string& dir, const std::string& prefix, bool exact_prefix,
             const struct stat& file, SaveBackups& found, int64_t& newest_ns) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix || !ends_unique(name, prefix.size())) continue;
        // Beside the file the name is the prefix and the six letters, nothing else.
        if (exact_prefix && name.size() != prefix.size() + UNIQUE.size()) continue;
        std::string path = dir + std::string(name);
        struct stat st{};
        // lstat does not follow symlinks, so a link with a matching name is skipped.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_uid != geteuid() && st.st_uid != file.st_uid) continue;
        int64_t ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // The first match is taken whatever its time; later ones must be strictly newer, so a tie
        // keeps the earlier find.
        if (found.count++ == 0 || ns > newest_ns) {
            found.newest = path;
            newest_ns = ns;
        }
    }
    closedir(d);
}

}  // namespace

int save_backup_create(const std::string& target, const struct stat& st, std::string& name) {
    name = directory_of(target) + prefix_beside(target) + std::string(UNIQUE);
    int fd = create_unique(name);
    if (fd >= 0) return fd;
    // The base name here only helps a person recognize the copy; the search matches device and
    // inode.
    name = temp_directory() + prefix_in_temp(st) + base_of(target, BASE_IN_TEMP_MAX) + "-" +
           std::string(UNIQUE);
    return create_unique(name);
}

SaveBackups save_backups_find(const std::string& target, const struct stat& st) {
    SaveBackups found;
    int64_t newest_ns = 0;
    collect(directory_of(target), prefix_beside(target), true, st, found, newest_ns);
    collect(temp_directory(), prefix_in_temp(st), false, st, found, newest_ns);
    return found;
}
