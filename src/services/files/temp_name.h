// Temporary file names: TMPDIR, else TMP, else /tmp, with the template "eXXXXXX".
#pragma once
#include <string>

// Creates a new empty file (mode 0600) and returns its name; empty on failure.
std::string make_temp_name();
// The temporary directory with a trailing "/".
std::string temp_directory();
