// Writing buffers to files, safely by default.
#pragma once
#include <string>
#include <string_view>

struct stat;

struct Buffer;

// Writes the buffer, current or not; mode "w" (write) or "a" (append).
int write_buffer_to_file(Buffer* buffer, const std::string& file_name, std::string_view mode);
// The file at the end of a chain of symlinks (which may not exist yet).
std::string resolve_links(const std::string& name);
// A file that a save refuses to write ("File is read-only"), st being its stat.
bool file_is_read_only(const std::string& target, const struct stat& st);
