// Leaving the editor, with and without saving.
#pragma once

// The loop returns `value` at its next pass (unless the exit hook keeps it going).
int request_exit(int value);
int cmd_exit_ozmin(int f, int n);
int cmd_quick_exit(int f, int n);
