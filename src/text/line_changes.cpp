// The notes of recent line changes.
#include "text/line_changes.h"

#include <algorithm>

#include "text/buffer.h"

namespace {

void add_note(const LineChange& change) {
    LineChanges& c = text_state.line_changes;
    if (!c.watched) return;
    ++c.count;
    // Typing into one line makes one note, however many keys come before a look.
    if (c.held > 0) {
        LineChange& newest = c.notes[(c.first + c.held - 1) % LineChanges::HELD];
        if (newest.line == change.line && !newest.moved_to && !change.moved_to) {
            newest.from = std::min(newest.from, change.from);
            newest.count = c.count;
            return;
        }
    }
    if (c.held == LineChanges::HELD) {
        c.forgotten = c.notes[c.first].count;
        c.first = (c.first + 1) % LineChanges::HELD;
        --c.held;
    }
    LineChange& slot = c.notes[(c.first + c.held) % LineChanges::HELD];
    slot = change;
    slot.count = c.count;
    ++c.held;
}

}  // namespace

void note_line_change(const Line* line, int32_t from) { add_note({line, line ? std::max(from, 0) : 0, nullptr, 0}); }

void note_line_moved(const Line* line, int32_t kept, const Line* to) { add_note({line, std::max(kept, 0), to, 0}); }
