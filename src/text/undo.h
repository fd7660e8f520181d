// Undo records: per buffer, newest first; the command dispatcher writes a CMND
// boundary before every bound command.
#pragma once
#include <cstdint>

struct Buffer;

enum UndoKind { UNDO_CMND = 1, UNDO_DELC = 2, UNDO_INSC = 3, UNDO_DSTR = 4,
                UNDO_ISTR = 5, UNDO_REPC = 6, UNDO_CPOS = 7 };

struct UndoRecord {
    UndoRecord* next;   // next older record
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

void record_undo(int kind, int32_t count, const char* data);
inline void record_undo_char(int kind, int32_t count, int c) {
    char ch = static_cast<char>(c);
    record_undo(kind, count, &ch);
}
[[nodiscard]] int undo_one();
void discard_undo(Buffer* buffer);
void discard_all_undo();
// Releases the oldest record of a buffer; FALSE when it has none.
bool shed_oldest_undo(Buffer* buffer);
