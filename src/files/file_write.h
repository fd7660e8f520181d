// Writing buffers to files, safely by default.
#pragma once
#include <string>
#include <string_view>

// Writes the current buffer; mode "w" (write) or "a" (append).
int write_buffer_to_file(const std::string& file_name, std::string_view mode);
