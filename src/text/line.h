// Lines and the text primitives. Every primitive works at the dot of
// text_state.current_view in current_buffer. It keeps valid the dot, marks and top
// line of every view of that buffer (its windows on every screen) and the buffer's
// saved dot and marks, sets those views' update flags, marks the buffer changed and
// records undo. A VIEW-mode buffer is refused with a message (and view_refusals).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Buffer;

// The longest line: capacities rounded up to 16 still fit in 32 bits. Insertions and
// joins that would pass it are refused with "%Line too long".
constexpr int32_t LINE_MAX_LENGTH = 0x7FFFFFF0;

// A line break inside a text handed to the primitives, held in a kill buffer or in an
// undo record: a carriage return.
constexpr char LINE_BREAK = 0x0D;

// One line of a buffer's circular list through its header line. The text is stored
// inline after the record; size and used are 32-bit, so lines are not limited to
// 32767 bytes.
struct Line {
    Line* next;     // neighbour in the circular list
    Line* prev;
    int32_t size;   // capacity of the text in bytes
    int32_t used;   // bytes of text, 0 <= used <= size
    char* text() { return reinterpret_cast<char*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view view() const { return {text(), static_cast<size_t>(used)}; }
    unsigned char at(int32_t i) const { return static_cast<unsigned char>(text()[i]); }
};

// A new unlinked line with size = used = the count; nullptr after "%Out of memory".
Line* line_alloc(int32_t used);
// Releases an unlinked line's memory only (no fix-up).
void line_release(Line* line);
// Unlinks and releases a line after moving every reference to it onto its next.
void line_free(Line* line);
void line_changed(int flag);
// After bytes of `line` (in the current buffer) were replaced in place: in UTF-8 mode
// every position of a view that now falls inside a character moves to its start, the
// current dot too. The primitives keep the positions on boundaries themselves.
void line_snap_positions(Line* line);

[[nodiscard]] int insert_chars(int n, int c);
[[nodiscard]] int insert_string(std::string_view text);
[[nodiscard]] int overwrite_char(int c);
[[nodiscard]] int overwrite_string(std::string_view text);
[[nodiscard]] int insert_newline();
[[nodiscard]] int delete_chars(long n, bool to_kill);
[[nodiscard]] int delete_newline();
[[nodiscard]] int append_line(Buffer* buffer, std::string_view text);
std::string current_line_text();  // at most 127 bytes ($line)

// Links `line` before `before` in a list. Code that links or unlinks lines of a
// buffer by other means must set the buffer's cached_line to nullptr.
void line_link_before(Line* line, Line* before);

// 1 for the first line, counting forward to `line` or the header line (which gives
// the number of lines plus 1). Uses the buffer's cached line number, kept valid by
// the primitives, so it costs no walk from the top for lines near the last answer.
int32_t line_number(Buffer* buffer, const Line* line);
