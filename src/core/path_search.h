// The search for startup, error and help files.
#pragma once
#include <string>
#include <string_view>

// The full name of a readable file, or empty when none is found: HOME (when
// search_home), the current directory, PATH, then the data directories.
std::string find_on_path(std::string_view name, bool search_home);
