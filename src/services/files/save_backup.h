// The files a save makes beside the file it saves, and finding those that an
// interrupted save left behind.
//
// A backup copy (made before an in-place rewrite) is ".NAME.backup-XXXXXX" beside the
// file; where that directory cannot take it, "ozmin-backup-DEVICE-INODE-NAME-XXXXXX"
// in the temporary directory (the rewritten file keeps its device and inode, so any
// of its names finds it). XXXXXX is six random letters or digits.
//
// A backup bears that name only once it is complete and on disk: it is copied into an
// unnamed file (O_TMPFILE) that is linked under the name at the end. The new text of
// a replacing save is written into an unnamed file too, and given a name only for the
// rename over the file. Where the filesystem has no unnamed files, both are written
// under a temporary name, ".NAME.save-XXXXXX" (or "ozmin-save-DEVICE-INODE-NAME-XXXXXX"
// in the temporary directory); a save killed meanwhile leaves that file, and reading
// the file again reports it.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

struct SaveBackups {
    std::string newest;            // the most recently changed backup, named like the file is
    int count = 0;                 // how many backups there are
    std::string newest_temporary;  // the same for temporary files left by a killed save
    int temporaries = 0;
};

// Copies the file `target` (identity st), read from the open `original`, into a new
// backup that gets its name once the copy is complete and synced. Returns the
// backup's descriptor (open for reading and writing) and its name, or -1 with errno
// set; nothing is left behind then.
int save_backup_make(const std::string& target, const struct stat& st, int original,
                     std::string& name);
// A new file in target's directory for the text that will replace it (mode 0600):
// unnamed where the filesystem allows (name empty), else a temporary name. -1 with
// errno set.
int save_temporary_create(const std::string& target, std::string& name);
// Gives the unnamed file fd a temporary name beside target, for the rename over it;
// a file that has its name already keeps it. False with errno set.
bool save_temporary_name(int fd, const std::string& target, std::string& name);
// The backups and temporary files of the file `target` (device and inode of the file
// read) that are regular files owned by us or by the file's owner.
SaveBackups save_backups_find(const std::string& target, const struct stat& st);
// Copies from one descriptor's position to its end into the other; false with errno.
bool copy_file_bytes(int from, int to);
