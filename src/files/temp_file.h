// A temporary file that lives as long as its owner: made by make_temp_name (mkstemp
// in the temporary directory, mode 0600), removed on every way out.
#pragma once
#include <string>

#include "files/child_process.h"

struct TempFile {
    std::string name;  // empty when it could not be made
    UniqueFd fd;       // open for reading and writing
    int error = 0;     // errno when it could not be made
    TempFile();
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    explicit operator bool() const { return fd.fd >= 0; }
};
