// The buffer operations with what the editor adds to the text model's part: the hooks
// and the first read of switching, the "Discard changes" question of clearing and
// deleting, the bindings and hooks that name a deleted procedure buffer.
#pragma once
#include <string>

struct Buffer;

int clear_buffer(Buffer* buffer);
int switch_to_buffer(Buffer* buffer);
int kill_buffer(Buffer* buffer);
// read_file_into_buffer of a file the user named (streams read too), and when an
// existing file was left unread (its key prompt was cancelled) the empty buffer is
// marked truncated, so saving it asks first.
int read_file_guarded(const std::string& file_name);
