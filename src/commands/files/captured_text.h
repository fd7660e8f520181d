// The text a filter is given and the output a command gives back, byte for byte:
// a line ends at LF, every other byte (CR, control-Z, NUL) is text. No cipher and
// no $lterm: these bytes go to and come from programs, not files of the user.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct Buffer;

// Writes the buffer's lines to fd, each followed by LF. Empty, or why it failed.
std::string write_buffer_lines(const Buffer* buffer, int fd);
// Everything fd holds from its start into `bytes`. Empty, or why it failed.
std::string read_whole_file(int fd, std::string& bytes);
// The lines of captured bytes: split at LF; a last line without LF is a line too.
std::vector<std::string_view> split_lines(std::string_view bytes);
// True when the buffer's lines are exactly these.
bool buffer_holds_lines(const Buffer* buffer, const std::vector<std::string_view>& lines);
// Replaces the current buffer's lines with `lines` at the dot of the current view,
// as one change that one undo takes back; the dot ends on the first line. FALSE
// (with the old text put back where undo can) when the text could not be changed.
int replace_buffer_text(const std::vector<std::string_view>& lines);
