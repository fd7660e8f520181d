// Buffer names from file names, and which buffer already holds a file.
#pragma once
#include <string>
#include <string_view>

struct Buffer;

// Returns the buffer name derived from a file name (at most 127 characters).
std::string make_buffer_name(std::string_view file_name);
void make_unique_buffer_name(std::string& name);
// True when both names lead to one file: the same device and inode when the file
// exists, otherwise the same absolute path with symlinked directories resolved.
bool same_file(const std::string& a, const std::string& b);
// The first visible buffer whose file is that file, or nullptr.
Buffer* find_file_buffer(const std::string& file_name);
// Remembers the identity of the file now on disk as what the buffer holds.
void remember_file_identity(Buffer* buffer, const std::string& file_name);
