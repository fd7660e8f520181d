// The commands that store and run procedures, buffers and macro files, and the run
// of a macro file that startup files use too.
#pragma once
#include <string>

// Reads the file into a buffer of its own and executes it; the buffer goes again
// when it ran to its end and no window shows it (a failure leaves it, so the failing
// line can be seen). The status of the read or of the execution.
int run_macro_file(const std::string& file_name);

int cmd_store_procedure(int f, int n);
int cmd_execute_procedure(int f, int n);
int cmd_execute_buffer(int f, int n);
int cmd_execute_file(int f, int n);
