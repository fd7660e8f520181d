// The emergency save: when a signal ends the editor, every changed buffer is written
// to a recovery file before it exits.
//
// A buffer with a file goes to "NAME.save" beside it ("NAME.save.1", ".2"... when that
// exists; never over an existing file), or into the temporary directory when the
// file's directory takes no new file. A buffer without a file goes to the home
// directory, named after the buffer ("/" and control bytes become "_", so the name
// cannot place it elsewhere). Files are mode 0600, written whole or not at all
// (a temporary file, fsync, a rename that replaces nothing), enciphered as the
// buffer's file would be, with the line ends of a save, and hold the hidden lines of
// a narrowed buffer too. Reading the file, or a start-up without files, names them
// again (services/files/recovery_files.h).
//
// Everything here is async-signal-safe: no allocation, no stdio, no locks; system
// calls on fixed buffers only, so the handler of a fatal signal may call it.
#pragma once

// Copies what the save needs from the environment (HOME, the temporary directory)
// while reading it is still safe. Call at start-up and after changing them.
void emergency_save_prepare();
// Writes every changed buffer to its recovery file; returns how many were written.
// The lines of what was written where (and what failed) are kept for the report.
int emergency_save_all();
// Writes the kept lines to fd, headed by the signal that ended the editor; nothing
// when no buffer was changed.
void emergency_save_report(int fd, int signal);
// The signal path's hook: emergency_save_all, then the report on standard error.
void emergency_save(int signal);
