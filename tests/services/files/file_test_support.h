// Helpers for the file tests: a scratch directory, whole-file access, and
// environment variables put back after a test.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh directory under the temporary directory, removed with everything in it.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string tpl = std::filesystem::temp_directory_path().string() + "/ozmin-files-XXXXXX";
        path = mkdtemp(tpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string& name) {
    struct stat st{};
    return lstat(name.c_str(), &st) == 0;
}

// Names in a directory (without "." and ".."), sorted.
inline std::string directory_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

// An environment variable as it was before the test, put back at the end; the
// value given (if any) holds meanwhile.
struct SavedVariable {
    std::string name, value;
    bool was_set;
    explicit SavedVariable(const std::string& variable) : name(variable) {
        const char* v = getenv(name.c_str());
        was_set = v != nullptr;
        if (v) value = v;
    }
    SavedVariable(const std::string& variable, const std::string& meanwhile) : SavedVariable(variable) {
        setenv(name.c_str(), meanwhile.c_str(), 1);
    }
    ~SavedVariable() {
        if (was_set) setenv(name.c_str(), value.c_str(), 1);
        else unsetenv(name.c_str());
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;
};
