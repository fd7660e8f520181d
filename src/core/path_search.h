// The search for startup, error and help files.
#pragma once
#include <string>
#include <string_view>

// The full name of a readable file, or empty when none is found: HOME (when
// search_home), the current directory, PATH, then the data directories.
std::string find_on_path(std::string_view name, bool search_home);
// The same search for a startup file that no argument named: a file found through
// the current directory is not taken (any cloned project could bring one), and the
// first such file is left in passed_over (empty when there was none).
std::string find_startup_on_path(std::string_view name, std::string& passed_over);
