// view-recovery-file: the text an ended session saved of the current buffer's file,
// beside it.
#pragma once

int cmd_view_recovery_file(int f, int n);
