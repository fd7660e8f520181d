// Writing buffers to files, safely by default.
#pragma once
#include <string>
#include <string_view>

struct Buffer;

// Writes the buffer, current or not; mode "w" (write) or "a" (append).
int write_buffer_to_file(Buffer* buffer, const std::string& file_name, std::string_view mode);
// The file at the end of a chain of symlinks (which may not exist yet).
std::string resolve_links(const std::string& name);
