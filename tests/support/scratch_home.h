// A scratch directory that is the current directory and HOME, with an empty PATH,
// so that tests see only the files they write. Leaving puts the old ones back.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

struct ScratchHome {
    std::filesystem::path dir, saved_cwd;
    std::optional<std::string> saved_home, saved_path;
};

// The directory is the temporary directory's `prefix` plus the process id, made empty.
inline void enter_scratch_home(ScratchHome& h, const std::string& prefix) {
    namespace fs = std::filesystem;
    h.dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::remove_all(h.dir);
    fs::create_directories(h.dir);
    h.saved_cwd = fs::current_path();
    fs::current_path(h.dir);
    if (const char* v = std::getenv("HOME")) h.saved_home = v;
    if (const char* v = std::getenv("PATH")) h.saved_path = v;
    setenv("HOME", h.dir.c_str(), 1);
    setenv("PATH", "/nonexistent-ozmin-dir", 1);
}

inline void leave_scratch_home(ScratchHome& h) {
    std::filesystem::current_path(h.saved_cwd);
    if (h.saved_home) setenv("HOME", h.saved_home->c_str(), 1);
    if (h.saved_path) setenv("PATH", h.saved_path->c_str(), 1);
    std::filesystem::remove_all(h.dir);
}
