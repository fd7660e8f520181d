// Temporary file names: TMPDIR, else TMP, else /tmp, with the template "eXXXXXX".
#include "services/files/temp_name.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

std::string temp_directory() {
    std::string dir;
    for (const char* name : {"TMPDIR", "TMP"}) {
        const char* value = getenv(name);
        if (value && *value) {
            dir = value;
            break;
        }
    }
    if (dir.empty()) dir = "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string make_temp_name() {
    std::string name = temp_directory() + "eXXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    // mkstemp creates the file with O_EXCL and mode 0600, so the name is ours.
    int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    return std::string(path.data());
}
