// Directory listing for show-files and file-name completion.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The listing in progress: list_first_file takes it, list_next_file walks it.
struct DirectoryListState {
    std::vector<std::string> names;  // matching results, sorted by bytes
    size_t next = 0;                 // index of the name list_next_file gives
};
extern DirectoryListState& directory_list_state;  // in the editor record (top/editor_record.h)

// Entries whose names begin with the name part of spec (case-sensitive, "." and
// ".." included); results carry spec's directory part, and a directory ends in "/".
std::optional<std::string> list_first_file(std::string_view spec);
std::optional<std::string> list_next_file();
