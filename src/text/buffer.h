// Buffers: named texts in one list ordered by name.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_changes.h"

struct UndoRecord;
struct RedoEntry;
struct View;

constexpr int BF_INVISIBLE = 0x01;  // not offered, not listed, not counted as changed
constexpr int BF_CHANGED = 0x02;    // text differs from the file
constexpr int BF_TRUNCATED = 0x04;  // the file could not be read completely
constexpr int BF_NARROWED = 0x08;   // narrowed to a region

constexpr int MD_WRAP = 0x001, MD_CMODE = 0x002, MD_SPELL = 0x004, MD_EXACT = 0x008,
              MD_VIEW = 0x010, MD_OVER = 0x020, MD_MAGIC = 0x040, MD_CRYPT = 0x080,
              MD_ASAVE = 0x100, MD_REP = 0x200, MD_ABBREV = 0x400;
constexpr int MODE_COUNT = 11;
extern const std::array<std::string_view, MODE_COUNT> mode_names;  // "WRAP" first
constexpr std::string_view mode_letters = "WCSEVOMYARB";

constexpr int NUM_MARKS = 16;
constexpr size_t BUFFER_NAME_MAX = 127;
constexpr size_t FILE_NAME_MAX = PATH_MAX - 1;  // as long as the system allows
constexpr size_t KEY_MAX = 127;

struct Buffer {
    Buffer* next = nullptr;           // following buffer in buffer_list
    Line* dot_line = nullptr;         // saved dot while no window shows the buffer
    int32_t dot_offset = 0;
    std::array<Line*, NUM_MARKS> mark_line{};  // saved marks; nullptr: not set
    std::array<int32_t, NUM_MARKS> mark_offset{};
    int first_column = 0;             // saved first display column
    Line* header_line = nullptr;      // header of the circular line list
    Line* narrow_top = nullptr;       // lines hidden above a narrowed region (undo records
                                      // count them, so they survive narrowing)
    Line* narrow_bottom = nullptr;    // lines hidden below it
    bool active = true;               // the text is loaded
    int view_count = 0;               // views (windows of all screens) showing the buffer
    View* views = nullptr;            // those views, linked by next_view
    int exec_count = 0;               // executions as a macro in progress
    int flags = 0;                    // BF_ flags
    int modes = 0;                    // MD_ bits
    std::string file_name;            // at most FILE_NAME_MAX; empty: no file
    std::string name;                 // at most BUFFER_NAME_MAX, unique
    std::string key;                  // encryption key in its enciphered form
    int param_count = -1;             // -1: not a stored procedure
    std::vector<std::string> params;  // parameter names of a procedure
    UndoRecord* undo_list = nullptr;  // newest first
    UndoRecord* undo_oldest = nullptr;  // its last record
    int undo_count = 0;
    RedoEntry* redo_list = nullptr;   // what undo took away, the next to redo first
    int redo_count = 0;
    uint64_t undo_state = 0;          // the text's state: the `after` of the newest record
                                      //   undo would reverse, or what it was before
    uint64_t saved_state = 0;         // the state whose text is the saved one, when
    bool saved_known = false;         //   known: undo and redo clear BF_CHANGED there
    int last_used = 0;                // use_counter when last made current
    Line* cached_line = nullptr;      // a line whose number is known (nullptr: none)
    int32_t cached_number = 0;        // its line number
    Line* cached_first = nullptr;     // first line when the cache was set (narrowing moves it)
    // Identity of the file as last read or written, to notice changes on disk.
    uint64_t file_device = 0, file_inode = 0;
    int64_t file_mtime_ns = 0, file_size = -1;  // -1: unknown
    std::string file_identity_name;   // the file name those identity fields describe
    bool crlf = false;                // every line of the file as read (or as last written)
                                      //   ends in CR LF: saves write CR LF while $lterm is empty
};

struct TextState {
    Buffer* buffer_list = nullptr;    // first buffer, ordered by name
    Buffer* current_buffer = nullptr; // buffer of current_window
    View* current_view = nullptr;     // current_window: the view whose dot the primitives edit
    int use_counter = 0;              // increased at every switch of buffer
    KillRing kill_ring;               // the 16 kill buffers
    bool undoflag = true;             // $undoflag
    bool undo_suspended = false;      // records are not made while set
    uint64_t undo_states = 0;         // the last state number given to a buffer's text
    bool yankflag = false;            // $yankflag: yank/insert-file leave dot at the start
    int gmode = 0;                    // $gmode: modes given to every new buffer
    int hardtab = 8;                  // $hardtab: columns between tab stops (overwriting
                                      //   and the display read it)
    bool utf8 = false;                // UTF-8 mode: a valid UTF-8 sequence is one character
                                      //   (core/utf8.h) and no position of a view stays
                                      //   inside one; false: every byte is a character
    long memory_fail_count = 0;       // test hook: raw allocations still to fail (-1: all)
    int view_refusals = 0;            // edits of a VIEW buffer the primitives refused and
                                      //   the dispatcher has not yet rung the bell for
    LineChanges line_changes;         // recent changes of lines, for the column checkpoints
};
extern TextState& text_state;  // in the editor record (top/editor_record.h)

// True when the current buffer is in VIEW mode: the one test of what may not change it.
bool in_view_mode();
Buffer* find_buffer(std::string_view name, bool create, int flags);
Buffer* default_next_buffer();
bool any_changed_buffer();
Buffer* least_recently_used_buffer();
// clear_buffer without its question: the text, saved positions and undo history go
// and the buffer is no longer changed; every view of it ends at the header line.
void buffer_discard_text(Buffer* buffer);
// Unlinks a buffer that no view shows from buffer_list and releases it.
void buffer_delete(Buffer* buffer);
// Releases every buffer (state reset for tests and shut-down).
void free_all_buffers();
// The buffer's text, each line followed by "\n" (tests and tools).
std::string buffer_text(const Buffer* buffer);
