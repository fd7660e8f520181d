// The search for startup, error and help files: HOME, the current directory, the
// elements of PATH, then the data directory beside the program and the fixed data
// directories.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "services/core/path_search.h"

#ifndef OZMIN_DATA_DIR
#define OZMIN_DATA_DIR "/usr/local/share/ozmin/"
#endif
#ifndef OZMIN_SOURCE_DATA_DIR
#define OZMIN_SOURCE_DATA_DIR ""
#endif
#ifndef OZMIN_DATA_FROM_BINARY
#define OZMIN_DATA_FROM_BINARY "../share/ozmin/"
#endif

namespace {

// Tried last, in order; the source tree's data directory lets a build tree find help.
constexpr std::array<std::string_view, 6> fixed_directories = {
    OZMIN_DATA_DIR, OZMIN_SOURCE_DATA_DIR, "/usr/local/share/ozmin/", "/usr/share/ozmin/", "/", ""};

// Only a regular file is a file to run or show. The open does not wait, so a FIFO
// of the name (planted in a checkout or /tmp) cannot block the search; a name that
// is there but no regular file is put in `refused` (the first one only).
bool readable_file(const std::string& name, std::string* refused) {
    if (name.empty()) return false;
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok && refused && refused->empty()) *refused = name;
    return ok;
}

// The installed data directory relative to the running program (P/bin/../share/ozmin/
// for an install under P), wherever the install has been moved; empty when the
// program's own path cannot be read.
std::string data_directory_beside_program() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return {};
    std::string_view program(path, static_cast<size_t>(length));
    size_t slash = program.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(program.substr(0, slash + 1)) + OZMIN_DATA_FROM_BINARY;
}

std::string joined(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

const char* environment(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

}  // namespace

namespace {

// The walk of find_on_path. With skip_relative, a candidate reached through a relative
// directory (the current directory itself, an empty or relative PATH element, the
// empty fixed prefix) is passed over, and the first readable one is kept in
// passed_over; HOME is the user's own and stays trusted whatever it holds.
std::string search_path(std::string_view name, bool search_home, bool skip_relative, std::string* passed_over,
                        std::string* refused) {
    if (name.empty()) return {};
    std::string candidate(name);
    if (name.find('/') != std::string_view::npos) return readable_file(candidate, refused) ? candidate : std::string();
    if (search_home) {
        if (const char* home = environment("HOME")) {
            candidate = joined(home, name);
            if (readable_file(candidate, refused)) return candidate;
        }
    }
    auto take = [&](const std::string& c) {
        if (!readable_file(c, refused)) return false;
        if (!skip_relative || c.front() == '/') return true;
        if (passed_over && passed_over->empty()) *passed_over = c;
        return false;
    };
    candidate = std::string(name);
    if (take(candidate)) return candidate;
    if (const char* path = environment("PATH")) {
        std::string_view rest = path;
        while (true) {
            size_t colon = rest.find(':');
            candidate = joined(rest.substr(0, colon), name);
            if (take(candidate)) return candidate;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (std::string beside = data_directory_beside_program(); !beside.empty()) {
        candidate = beside + std::string(name);
        if (take(candidate)) return candidate;
    }
    for (std::string_view directory : fixed_directories) {
        candidate = std::string(directory) + std::string(name);
        if (take(candidate)) return candidate;
    }
    return {};
}

}  // namespace

std::string find_on_path(std::string_view name, bool search_home, std::string* refused) {
    return search_path(name, search_home, false, nullptr, refused);
}

std::string find_startup_on_path(std::string_view name, std::string& passed_over, std::string* refused) {
    passed_over.clear();
    return search_path(name, true, true, &passed_over, refused);
}
