// The file commands and the operations they rest on.
#pragma once
#include <string>
#include <string_view>

struct Buffer;

int visit_file(std::string file_name);
int read_file_into_buffer(const std::string& file_name);
// read_file_into_buffer, and when an existing file was left unread (its key prompt
// was cancelled) the empty buffer is marked truncated, so saving it asks first.
int read_file_guarded(const std::string& file_name);
int insert_file_at_dot(const std::string& file_name);
// Reads an open descriptor to its end into an empty buffer that has no file, by the
// rules of a file, and closes it; wait is as for file_adopt_read. The buffer is left
// unchanged (truncated when the input was incomplete), its dot on the first line.
int read_input_into_buffer(Buffer* buffer, int fd, bool (*wait)(int fd));
// mode "w" (write) or "a" (append).
int write_buffer_to_file(const std::string& file_name, std::string_view mode);
// Returns the buffer name derived from a file name (at most 127 characters).
std::string make_buffer_name(std::string_view file_name);
void make_unique_buffer_name(std::string& name);
// True when both names lead to one file: the same device and inode when the file
// exists, otherwise the same absolute path with symlinked directories resolved.
bool same_file(const std::string& a, const std::string& b);
// The first visible buffer whose file is that file, or nullptr.
Buffer* find_file_buffer(const std::string& file_name);
// The file at the end of a chain of symlinks (which may not exist yet).
std::string resolve_links(const std::string& name);
// Remembers the identity of the file now on disk as what the buffer holds.
void remember_file_identity(Buffer* buffer, const std::string& file_name);

int cmd_find_file(int f, int n);
int cmd_view_file(int f, int n);
int cmd_read_file(int f, int n);
int cmd_insert_file(int f, int n);
int cmd_save_file(int f, int n);
int cmd_write_file(int f, int n);
int cmd_append_file(int f, int n);
int cmd_change_file_name(int f, int n);
int cmd_show_files(int f, int n);
