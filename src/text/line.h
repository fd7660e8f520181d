// Lines and the text primitives. Every primitive works at the dot of
// text_state.current_view in current_buffer. It keeps valid the dot, marks and top
// line of every view of that buffer (its windows on every screen) and the buffer's
// saved dot and marks, sets those views' update flags, marks the buffer changed and
// records undo. A VIEW-mode buffer is refused with a message (and view_refusals).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct Buffer;

// The longest line: capacities rounded up to 16 still fit in 32 bits. Insertions and
// joins that would pass it are refused with "%Line too long".
constexpr int32_t LINE_MAX_LENGTH = 0x7FFFFFF0;

// A line break inside a text handed to the primitives, held in a kill buffer or in an
// undo record: a carriage return.
constexpr char LINE_BREAK = 0x0D;

// Every line record lives in one address range reserved by the line pool, so a link
// to a line is a 32-bit offset into it in 4-byte units (0: none) instead of a pointer.
extern char* line_range_base;

struct Line;

// A link between lines; it reads and assigns as a Line*. Only 2-aligned, so the
// record packs in 10 bytes.
struct LineLink {
    uint16_t half[2];
    uint32_t raw() const {
        uint32_t value;
        std::memcpy(&value, half, sizeof value);
        return value;
    }
    void set_raw(uint32_t value) { std::memcpy(half, &value, sizeof value); }
    operator Line*() const {
        uint32_t at = raw();
        return at ? reinterpret_cast<Line*>(line_range_base + std::size_t{at} * 4) : nullptr;
    }
    Line* operator->() const { return *this; }
    LineLink& operator=(Line* line) {
        set_raw(line ? static_cast<uint32_t>(
                           static_cast<std::size_t>(reinterpret_cast<char*>(line) - line_range_base) / 4)
                     : 0);
        return *this;
    }
};

// The length of a line's text; it reads and assigns as an int32_t. A line of at most
// SHORT_MAX bytes without room to grow keeps it in 14 bits of 2 bytes, whose top two
// bits count 4-byte steps its block is longer than the length tells (after
// deletions). Any other line has FULL there, then (4-aligned in the record) its
// length and capacity in 4 bytes each; so this is never copied on its own.
struct LineLength {
    static constexpr uint16_t FULL = 0xFFFF;
    static constexpr uint16_t SLACK = 0xC000;
    static constexpr int SLACK_SHIFT = 14;
#ifdef OZMIN_SMALL_LINE_BLOCKS
    static constexpr int32_t SHORT_MAX = 40;  // the small-block test build: long soon
#else
    static constexpr int32_t SHORT_MAX = 0x3FFE;
#endif
    static constexpr std::size_t LENGTH_AT = 4;  // from the code to the full length
    uint16_t code;
    LineLength() = default;
    LineLength(const LineLength&) = delete;
    bool is_full() const { return code == FULL; }
    operator int32_t() const {
        if (!is_full()) return code & ~SLACK;
        int32_t length;
        std::memcpy(&length, reinterpret_cast<const char*>(this) + LENGTH_AT, sizeof length);
        return length;
    }
    LineLength& operator=(int32_t length) {
        if (!is_full()) code = static_cast<uint16_t>((code & SLACK) | length);
        else std::memcpy(reinterpret_cast<char*>(this) + LENGTH_AT, &length, sizeof length);
        return *this;
    }
    LineLength& operator=(const LineLength& other) { return *this = static_cast<int32_t>(other); }
    LineLength& operator+=(int32_t n) { return *this = static_cast<int32_t>(*this) + n; }
    LineLength& operator-=(int32_t n) { return *this = static_cast<int32_t>(*this) - n; }
};

// One line of a buffer's circular list through its header line. The text is stored
// inline after the record (and, in the full form, the length and capacity); lines
// are not limited to 32767 bytes. A line read or made at its exact length stores no
// capacity: it is `used`.
struct Line {
    LineLink next;  // neighbour in the circular list
    LineLink prev;
    LineLength used;  // bytes of text, 0 <= used <= capacity()
    static constexpr std::size_t FULL_LENGTH_AT = 12;
    static constexpr std::size_t FULL_CAPACITY_AT = 16;
    static constexpr std::size_t FULL_HEAD_BYTES = 20;
    int32_t capacity() const {
        if (!used.is_full()) return used;
        int32_t room;
        std::memcpy(&room, reinterpret_cast<const char*>(this) + FULL_CAPACITY_AT, sizeof room);
        return room;
    }
    char* text() { return reinterpret_cast<char*>(this) + (used.is_full() ? FULL_HEAD_BYTES : sizeof(Line)); }
    const char* text() const { return const_cast<Line*>(this)->text(); }
    std::string_view view() const { return {text(), static_cast<size_t>(used)}; }
    unsigned char at(int32_t i) const { return static_cast<unsigned char>(text()[i]); }
};
static_assert(sizeof(Line) == 10 && alignof(Line) == 2);
static_assert(offsetof(Line, used) + LineLength::LENGTH_AT == Line::FULL_LENGTH_AT);

// A new unlinked line with capacity = used = the count; nullptr after "%Out of memory".
Line* line_alloc(int32_t used);
// Releases an unlinked line's memory only (no fix-up).
void line_release(Line* line);
// Unlinks and releases a line after moving every reference to it onto its next.
void line_free(Line* line);
// Sets the update flags of the current buffer's views after a change of its text and
// marks it changed; every line counts as changed (text/line_changes.h).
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
