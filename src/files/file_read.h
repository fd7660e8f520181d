// Reading files into buffers.
#pragma once
#include <string>

// Reads the file into the current buffer in place of its text.
int read_file_into_buffer(const std::string& file_name);
int insert_file_at_dot(const std::string& file_name);
