// The notes of recent line changes.
#include "text/line_changes.h"

#include <algorithm>

#include "text/buffer.h"

void add_line_change(const LineChange& change) {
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
