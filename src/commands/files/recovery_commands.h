// The commands on the recovery files of the current buffer's file.
#pragma once

// view-recovery-file: the newest recovery file beside the file, in VIEW mode.
int cmd_view_recovery_file(int f, int n);
// recover-file: the newest recovery file's text in place of the buffer's, which keeps
// its file name and is changed, so save-file writes the recovered text to the file.
int cmd_recover_file(int f, int n);
