// Directory listing for show-files and file-name completion.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Entries whose names begin with the name part of spec; results carry spec's
// directory part, and a directory ends in "/".
std::optional<std::string> list_first_file(std::string_view spec);
std::optional<std::string> list_next_file();
