// The backup copy that an in-place rewrite makes first, and finding those that an
// interrupted save left behind.
//
// Beside the file: ".NAME.backup-XXXXXX"; where that directory cannot take it, in the
// temporary directory: "ozmin-backup-DEVICE-INODE-NAME-XXXXXX" (the rewritten file
// keeps its device and inode, so any of its names finds it). XXXXXX is mkstemp's.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

struct SaveBackups {
    std::string newest;  // the most recently changed one, named like the file is
    int count = 0;       // how many there are
};

// Creates the backup file (O_EXCL, mode 0600) for the file `target` with identity st;
// returns its descriptor and name, or -1 with errno set.
int save_backup_create(const std::string& target, const struct stat& st, std::string& name);
// The backups of the file `target` (device and inode of the file read) that are
// regular files owned by us or by the file's owner.
SaveBackups save_backups_find(const std::string& target, const struct stat& st);
