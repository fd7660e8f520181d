// The search for startup, error and help files.
#pragma once
#include <string>
#include <string_view>

// The full name of a readable regular file, or empty when none is found: HOME (when
// search_home), the current directory, PATH, then the data directories. A candidate
// that is there but no regular file (a FIFO, a device, a directory) is passed over
// without being read; the first such name is put in `refused` when it is given.
std::string find_on_path(std::string_view name, bool search_home, std::string* refused = nullptr);
// The same search for a startup file that no argument named: a file found through
// the current directory is not taken (any cloned project could bring one), and the
// first such file is left in passed_over (empty when there was none).
std::string find_startup_on_path(std::string_view name, std::string& passed_over, std::string* refused = nullptr);
