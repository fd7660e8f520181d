// Undo records: per buffer, newest first; the command dispatcher writes a CMND
// boundary before every bound command. What undo takes away can be done again
// (redo) until the next change.
#pragma once
#include <cstddef>
#include <cstdint>

struct Buffer;

enum UndoKind { UNDO_CMND = 1, UNDO_DELC = 2, UNDO_INSC = 3, UNDO_DSTR = 4,
                UNDO_ISTR = 5, UNDO_REPC = 6, UNDO_CPOS = 7 };

struct UndoRecord {
    UndoRecord* next;   // next older record
    UndoRecord* prev;   // next newer record (nullptr: the newest), so the oldest is
                        //   given up at once under memory pressure
    uint64_t before;    // the text's state before and after this record (equal for
    uint64_t after;     //   CMND and CPOS): undo and redo tell the saved text by it
    int kind;           // UndoKind
    int32_t line;       // dot line number when made (first line is 1)
    int32_t offset;     // dot offset when made
    int32_t count;      // characters or repetitions
    int32_t end_line;   // INSC: line number and offset just after the text it covers,
    int32_t end_offset; //   so only insertions that continue it are merged
    int32_t new_lines;  // INSC, ISTR: line breaks of lines the insertion made at the end
                        //   of the buffer, deleted by undo besides count
    char data[1];       // one byte, or for DSTR count bytes and a terminating zero
};

// An undone record kept to be done again: at its position, the `inserted` characters
// undo put in are deleted and the `removed` bytes undo took away go back in.
struct RedoEntry {
    RedoEntry* next;     // the one to redo after this
    UndoRecord* record;  // back on the undo list once redone
    int32_t inserted;
    int32_t removed_length;
    char removed[1];     // removed_length bytes, line breaks as LINE_BREAK
};

void record_undo(int kind, int32_t count, const char* data);
inline void record_undo_char(int kind, int32_t count, int c) {
    char ch = static_cast<char>(c);
    record_undo(kind, count, &ch);
}
[[nodiscard]] int undo_one();
// Does the newest undone record of the current view's buffer again and puts it back
// on the undo list; TRUE with nothing to redo.
[[nodiscard]] int redo_one();
void discard_undo(Buffer* buffer);
void discard_all_undo();
// Drops what could be redone in a buffer (a change was made that undo did not record).
void discard_redo(Buffer* buffer);
// Takes the newest record off a buffer's undo list (nullptr: none); the caller owns it.
UndoRecord* undo_unlink_newest(Buffer* buffer);

// Releases the oldest record of a buffer, or, when it has none, everything it could
// redo; the bytes released, 0 when it had nothing. Constant time per record.
std::size_t shed_oldest_undo(Buffer* buffer);

// The buffer's text goes from unchanged to changed: the text it leaves is the saved one.
void undo_note_save_point(Buffer* buffer);
// A change of the buffer's text that no record describes: no state the history can
// reach is known to be the saved text any more, and nothing can be redone.
void undo_lose_save_point(Buffer* buffer);
