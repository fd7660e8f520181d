// The file commands and visit_file.
#pragma once
#include <string>

struct Buffer;

int visit_file(std::string file_name);
// Writes a changed buffer, current or not, to its file, asking first when its text
// is incomplete or narrowed or the file changed on disk (save-file).
int save_buffer(Buffer* buffer);

int cmd_find_file(int f, int n);
int cmd_view_file(int f, int n);
int cmd_read_file(int f, int n);
int cmd_insert_file(int f, int n);
int cmd_save_file(int f, int n);
int cmd_write_file(int f, int n);
int cmd_append_file(int f, int n);
int cmd_change_file_name(int f, int n);
int cmd_show_files(int f, int n);
