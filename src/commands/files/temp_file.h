// A temporary file made by make_temp_name (mkstemp in the temporary directory, mode
// 0600) and removed from its directory at once: only its descriptor lives on, so no
// way out, not even the editor being killed, leaves the file behind.
#pragma once
#include <string>

#include "commands/files/child_process.h"

struct TempFile {
    UniqueFd fd;    // open for reading and writing; -1 when it could not be made
    int error = 0;  // errno when it could not be made
    TempFile();
    explicit operator bool() const { return fd.fd >= 0; }
};
