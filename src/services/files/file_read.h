// Reading files into buffers.
#pragma once
#include <string>

struct Buffer;

// Reads the file into the current buffer in place of its text. With `streams`, a FIFO
// or a character device that is no terminal (a program's output, "<(command)") is read
// like standard input, until its end or the abort key, and the buffer keeps no file
// name (there is no file to write back to); without, it is refused as no regular file.
int read_file_into_buffer(const std::string& file_name, bool streams = false);
// read_file_into_buffer of a file the user named (streams read too), and when an
// existing file was left unread (its key prompt was cancelled) the empty buffer is
// marked truncated, so saving it asks first.
int read_file_guarded(const std::string& file_name);
int insert_file_at_dot(const std::string& file_name);
// Reads an open descriptor to its end into an empty buffer that has no file, by the
// rules of a file, and closes it; wait is as for file_adopt_read. The buffer is left
// unchanged (truncated when the input was incomplete), its dot on the first line.
int read_input_into_buffer(Buffer* buffer, int fd, bool (*wait)(int fd));
