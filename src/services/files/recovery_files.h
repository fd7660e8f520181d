// Finding again the recovery files the emergency save left (commands/files/emergency_save.h):
// "NAME.save", "NAME.save.1", ... beside a file, the same names of its base name in
// the temporary directory, and those of buffers without a file in the home directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RecoveryFiles {
    std::vector<std::string> names;  // newest first
};

// The recovery files of file_name changed after mtime_ns. Only what the emergency
// save makes counts: regular files (not links) of ours. The numbered names are tried
// in order up to the first that does not exist, as the save chose them: a few stats,
// no directory scan.
RecoveryFiles recovery_files_of(const std::string& file_name, int64_t mtime_ns);
// The recovery files in the home directory ("~/" + name each): the save gives them
// mode 0600, so files of that name that others may read are not taken for them.
RecoveryFiles recovery_files_in_home();
// "; newer recovery file NAME (view-recovery-file)" for a file just read ("; 2 newer
// recovery files, NAME..." naming the newest), or nothing.
std::string recovery_note(const std::string& file_name, int64_t mtime_ns);
// The start-up notice of the recovery files in the home directory, when there are.
void recovery_home_notice();
