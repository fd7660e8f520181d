// Recovery files found again: when a file is read, and at a start-up without files.
#include "services/files/recovery_files.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "services/files/temp_name.h"

namespace {

constexpr int NUMBERED_MAX = 1000;  // as the emergency save: NAME.save.1 to NAME.save.999

// Nanoseconds in one integer let two saves within the same second still be told apart: 2 s and 5
// ns give 2000000005.
int64_t mtime_ns(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

using Found = std::vector<std::pair<int64_t, std::string>>;

// Expects the result of lstat, not stat: a symlink then fails S_ISREG even when it points to a
// regular file.
bool is_ours(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

// NAME.save, NAME.save.1, ... in dir while they exist.
void probe(const std::string& dir, std::string_view base, int64_t after, Found& found) {
    // dir is empty or ends in a slash, so the parts are joined without a separator.
    std::string stem = dir + std::string(base) + ".save";
    for (int k = 0; k < NUMBERED_MAX; k++) {
        std::string name = k == 0 ? stem : stem + "." + std::to_string(k);
        struct stat st{};
        if (lstat(name.c_str(), &st) != 0) return;
        // A file of another user, or one too old, is skipped without ending the search, since a
        // higher number may still count. An mtime equal to after is not newer.
        if (is_ours(st) && mtime_ns(st) > after) found.emplace_back(mtime_ns(st), name);
    }
}

RecoveryFiles newest_first(Found& found) {
    // Equal times fall back to the name, so the order does not depend on how the files were found.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    RecoveryFiles r;
    for (auto& f : found) r.names.push_back(std::move(f.second));
    return r;
}

// "NAME.save" or "NAME.save.N", N a number from 1.
bool recovery_name(std::string_view name) {
    // The last ".save" decides, and something must stand before it. "notes.save.12" leaves ".12"
    // and passes; "notes.save.", "notes.save.0" and "notes.save.01" are refused.
    size_t at = name.rfind(".save");
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = name.substr(at + 5);
    if (rest.empty()) return true;
    if (rest[0] != '.' || rest.size() < 2 || rest[1] == '0') return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// The parameter mtime_ns hides the helper function of that name in this body.
RecoveryFiles recovery_files_of(const std::string& file_name, int64_t mtime_ns) {
    Found found;
    size_t slash = file_name.rfind('/');
    // "src/a.c" splits into "src/" and "a.c"; a name without a slash gets an empty dir. An empty
    // name or one ending in a slash has no base and finds nothing.
    size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    if (base_at >= file_name.size()) return {};
    std::string_view base = std::string_view(file_name).substr(base_at);
    std::string dir = file_name.substr(0, base_at);
    probe(dir, base, mtime_ns, found);
    // Probing the same directory twice would list and count each file twice, so an empty dir is
    // compared as "./".
    std::string temp = temp_directory();
    // The temporary directory holds it when the file's own directory took no new file.
    if (temp != (dir.empty() ? std::string("./") : dir)) probe(temp, base, mtime_ns, found);
    return newest_first(found);
}

RecoveryFiles recovery_files_in_home() {
    const char* home = getenv("HOME");
    if (!home || !*home) return {};
    std::string dir = home;
    if (dir.back() != '/') dir += '/';
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    Found found;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        // The name is tested first, so that only likely entries cost an lstat.
        if (!recovery_name(name)) continue;
        struct stat st{};
        std::string path = dir + std::string(name);
        if (lstat(path.c_str(), &st) != 0 || !is_ours(st) || (st.st_mode & 077) != 0) continue;
        // This form is for display; lstat above needed the real path, as "~" is expanded by no
        // system call.
        found.emplace_back(mtime_ns(st), "~/" + std::string(name));
    }
    closedir(d);
    return newest_first(found);
}

std::string recovery_note(const std::string& file_name, int64_t mtime_ns) {
    RecoveryFiles found = recovery_files_of(file_name, mtime_ns);
    if (found.names.empty()) return {};
    std::string note = found.names.size() == 1
                           ? "; newer recovery file "
                           : "; " + std::to_string(found.names.size()) + " newer recovery files, ";
    return note + found.names.front() + " (view-recovery-file)";
}

void recovery_home_notice() {
    RecoveryFiles found = recovery_files_in_home();
    if (found.names.empty()) return;
    if (found.names.size() == 1) {
        write_message("[Recovery file %s left by an ended session: find-file shows it]", found.names.front());
        return;
    }
    // As many names as the message line shows, the count of the others after them.
    constexpr std::string_view head = "[Recovery files of ended sessions: ";
    constexpr size_t MORE = std::string_view(" and 999 more]").size();
    // Clamped before the cast, because a negative int would become a huge size_t.
    size_t width = static_cast<size_t>(std::max(terminal().columns - 1, 0));
    std::string list;
    size_t shown = 0;
    for (const std::string& name : found.names) {
        bool last = shown + 1 == found.names.size();
        // The width if this name is added, with its ", " and either the closing bracket or room
        // for the longest expected tail. At 80 columns, with three names of 20, the first needs 35
        // + 20 + 14 = 69 of 79, the second 91, so one name and " and 2 more" are shown.
        size_t end = head.size() + list.size() + (shown ? 2 : 0) + name.size() + (last ? 1 : MORE);
        // The first name is shown however long it is, so the list is never empty.
        if (shown > 0 && end > width) break;
        list += (shown++ ? ", " : "") + name;
    }
    if (shown < found.names.size()) list += " and " + std::to_string(found.names.size() - shown) + " more";
    write_message("%s%s]", head, list);
}
