// Directory listing: the entries of one directory whose names begin with a prefix.
#include "services/files/directory_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// Follows symbolic links, so a link to a directory completes like a directory.
bool names_directory(const std::string& path, unsigned char type) {
    if (type == DT_DIR) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct DirCloser {
    DIR* dir;
    ~DirCloser() {
        if (dir) closedir(dir);
    }
};

}  // namespace

std::optional<std::string> list_first_file(std::string_view spec) {
    DirectoryListState& state = directory_list_state;
    state.names.clear();
    state.next = 0;
    size_t slash = spec.rfind('/');
    std::string dir_part(slash == std::string_view::npos ? std::string_view{} : spec.substr(0, slash + 1));
    std::string_view name_part = slash == std::string_view::npos ? spec : spec.substr(slash + 1);
    DirCloser closer{opendir(dir_part.empty() ? "." : dir_part.c_str())};
    if (!closer.dir) return std::nullopt;
    while (dirent* entry = readdir(closer.dir)) {
        std::string_view name(entry->d_name);
        if (name.substr(0, name_part.size()) != name_part) continue;
        std::string result = dir_part;
        result += name;
        if (names_directory(result, entry->d_type)) result += '/';
        state.names.push_back(std::move(result));
    }
    // readdir's order is arbitrary; listings and completion lists read better sorted.
    std::sort(state.names.begin(), state.names.end());
    return list_next_file();
}

std::optional<std::string> list_next_file() {
    DirectoryListState& state = directory_list_state;
    if (state.next >= state.names.size()) return std::nullopt;
    return state.names[state.next++];
}
