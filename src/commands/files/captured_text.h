// The text a filter is given and the output a command gives back, byte for byte:
// a line ends at LF, every other byte (CR, control-Z, NUL) is text. No cipher and
// no $lterm: these bytes go to and come from programs, not files of the user.
#pragma once
#include <string>
#include <string_view>

struct Buffer;

// Writes the buffer's lines to fd, each followed by LF. Empty, or why it failed.
std::string write_buffer_lines(const Buffer* buffer, int fd);
// Everything fd holds from its start into `bytes`. Empty, or why it failed.
std::string read_whole_file(int fd, std::string& bytes);

// The lines of what fd holds from its start: a line ends at LF, and a last line
// without LF is a line too. They are read a block at a time, so a command's output
// of millions of lines goes into a buffer without a copy of it all first.
struct CapturedLines {
    explicit CapturedLines(int descriptor);
    ~CapturedLines();
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;
    int fd;
    char* block;  // page-aligned, as the file reader's
    size_t pos = 0, end = 0;
    bool ended = false;
    std::string carry;    // a line cut by the end of a block
    std::string problem;  // why the reading failed; empty when it reached the end
    long long count = 0;  // lines handed out
};
// The next line, valid until the next call; false at the end or on an error.
bool next_captured_line(CapturedLines& lines, std::string_view& line);

// True when the buffer's lines are exactly these (or the reading failed: false).
bool buffer_holds_lines(const Buffer* buffer, CapturedLines& lines);
// Replaces the current buffer's lines with `lines` at the dot of the current view,
// as one change that one undo takes back; the dot ends on the first line. FALSE
// (with the old text put back where undo can) when the text could not be changed
// or the lines not read, ABORT when `abort_requested` said so between lines.
int replace_buffer_text(CapturedLines& lines, bool (*abort_requested)() = nullptr);
