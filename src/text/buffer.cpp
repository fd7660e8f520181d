// Buffers: the list ordered by name, creating, discarding the text and deleting.
#include "text/buffer.h"

#include <new>

#include "ground/status.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/memory.h"
#include "text/undo.h"
#include "text/view.h"

// Keeps the buffers in one singly linked list sorted by name, and finds, creates, empties and
// releases them. Each buffer owns a circular list of lines closed by a header line, so an empty
// text is a header linked to itself. Emptying keeps the header and moves every view onto it, while
// deleting releases the header too and expects that no view is left. The mode names stand in the
// order of the MD_ bits, so index i belongs to bit 1 << i.
const std::array<std::string_view, MODE_COUNT> mode_names = {
    "WRAP", "CMODE", "SPELL", "EXACT", "VIEW", "OVER", "MAGIC", "CRYPT", "ASAVE", "REP", "ABBREV"};

namespace {

// Releases a chain of lines linked by next and ended by nullptr (hidden by narrowing).
void release_chain(Line* line) {
    while (line) {
        Line* next = line->next;
        line_release(line);
        line = next;
    }
}

// Every line of the buffer's list goes; every position on them ends at the header.
void release_text(Buffer* buffer) {
    Line* header = buffer->header_line;
    for_each_view(buffer, [&](View* w) {
        w->top_line = header;
        w->dot_line = header;
        w->dot_offset = 0;
        for (int i = 0; i < NUM_MARKS; ++i) {
            if (w->mark_line[i]) {
                w->mark_line[i] = header;
                w->mark_offset[i] = 0;
            }
        }
    });
    // From the end: the pool takes lines read in order back most cheaply that way.
    Line* line = header->prev;
    while (line != header) {
        Line* prev = line->prev;
        line_release(line);
        line = prev;
    }
    // The header linked to itself is the empty list; the cached line is dropped with it because it
    // may be one just released.
    header->next = header->prev = header;
    buffer->cached_line = nullptr;
}

// Releases a buffer no window shows (or whose windows are already gone).
void destroy_buffer(Buffer* buffer) {
    Line* header = buffer->header_line;
    for (Line* line = header->next; line != header;) {
        Line* next = line->next;
        line_release(line);
        line = next;
    }
    // Lines hidden by narrowing are not in the circular list, so the walk above does not reach
    // them.
    release_chain(buffer->narrow_top);
    release_chain(buffer->narrow_bottom);
    discard_undo(buffer);
    line_release(buffer->header_line);
    // The buffer was built by placement new in a block from memory_alloc, so its destructor runs
    // by hand before the block goes back.
    buffer->~Buffer();
    memory_free(buffer);
}

}  // namespace

Buffer* find_buffer(std::string_view name, bool create, int flags) {
    // The name is cut before the search, so two long names that agree in their first 127 bytes
    // find the same buffer. An existing buffer is returned as it is, and flags then has no effect.
    if (name.size() > BUFFER_NAME_MAX) name = name.substr(0, BUFFER_NAME_MAX);
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (b->name == name) return b;
    if (!create) return nullptr;
    void* block = memory_alloc(sizeof(Buffer));
    if (!block) return nullptr;
    Line* header = line_alloc(0);
    if (!header) {
        memory_free(block);
        return nullptr;
    }
    Buffer* b = new (block) Buffer{};
    b->header_line = header;
    b->dot_line = header;
    b->last_used = text_state.use_counter;
    b->flags = flags;
    b->modes = text_state.gmode;
    b->name = std::string(name);

    // Keeps the list sorted: with "a" and "c" present, "b" stops after "a" because "c" is not <=
    // "b", and is linked between them.
    Buffer*& first = text_state.buffer_list;
    if (!first || name < std::string_view(first->name)) {
        b->next = first;
        first = b;
    } else {
        Buffer* after = first;
        while (after->next && std::string_view(after->next->name) <= name) after = after->next;
        b->next = after->next;
        after->next = b;
    }
    return b;
}

void buffer_discard_text(Buffer* buffer) {
    buffer->flags &= ~BF_CHANGED;
    release_text(buffer);
    buffer->dot_line = buffer->header_line;
    buffer->dot_offset = 0;
    // Saved marks become unset, whereas marks set in a view stay set and move to the header.
    buffer->mark_line.fill(nullptr);
    buffer->mark_offset.fill(0);
    buffer->first_column = 0;
    discard_undo(buffer);
}

void buffer_delete(Buffer* buffer) {
    // link points at the pointer that leads to the buffer, so the first buffer needs no case of
    // its own.
    Buffer** link = &text_state.buffer_list;
    while (*link && *link != buffer) link = &(*link)->next;
    if (*link) *link = buffer->next;
    if (text_state.current_buffer == buffer) text_state.current_buffer = nullptr;
    destroy_buffer(buffer);
}

Buffer* default_next_buffer() {
    Buffer* current = text_state.current_buffer;
    if (!text_state.buffer_list) return nullptr;
    // Starts after the current buffer and wraps round at the end until it is back there. Without a
    // current buffer, the break below ends the walk after one round.
    Buffer* b = current && current->next ? current->next : text_state.buffer_list;
    while (b != current) {
        if (!(b->flags & BF_INVISIBLE)) return b;
        b = b->next ? b->next : text_state.buffer_list;
        if (!current && b == text_state.buffer_list) break;
    }
    return nullptr;
}

bool any_changed_buffer() {
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (!(b->flags & BF_INVISIBLE) && (b->flags & BF_CHANGED)) return true;
    return false;
}

Buffer* least_recently_used_buffer() {
    Buffer* best = nullptr;
    // A last_used of 0 is passed over; on a tie the buffer earlier in the list wins.
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        if (b->last_used > 0 && (!best || b->last_used < best->last_used)) best = b;
    return best;
}

void free_all_buffers() {
    Buffer* b = text_state.buffer_list;
    text_state.buffer_list = nullptr;
    text_state.current_buffer = nullptr;
    while (b) {
        Buffer* next = b->next;
        destroy_buffer(b);
        b = next;
    }
}

std::string buffer_text(const Buffer* buffer) {
    std::string text;
    if (!buffer) return text;
    const Line* header = buffer->header_line;
    for (const Line* l = header->next; l != header; l = l->next) {
        text += l->view();
        text += '\n';
    }
    return text;
}

bool in_view_mode() {
    const Buffer* buffer = text_state.current_buffer;
    return buffer && (buffer->modes & MD_VIEW);
}
