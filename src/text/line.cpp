// The line record: allocation, linking, freeing with the fix-up of the views, the
// buffer-changed bookkeeping, list-buffer appends and line numbers.
#include "text/line.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ground/status.h"
#include "ground/message.h"
#include "text/buffer.h"
#include "text/line_internal.h"
#include "text/line_pool.h"
#include "text/undo.h"
#include "text/view.h"

bool line_too_long(int64_t length) {
    if (length <= LINE_MAX_LENGTH) return false;
    write_message("%%Line too long");
    return true;
}

// A fresh self-linked record for `length` bytes of text, in the full form when it
// has room to grow or is long; nullptr after "%Out of memory".
static Line* new_record(int32_t length, int32_t capacity) {
    bool full = capacity > length || length > LineLength::SHORT_MAX;
    size_t bytes = (full ? Line::FULL_HEAD_BYTES : sizeof(Line)) + static_cast<size_t>(capacity);
    void* block = line_pool_alloc(bytes);
    if (!block) {
        force_message("%Out of memory");
        return nullptr;
    }
    Line* line = static_cast<Line*>(block);
    auto self = static_cast<uint32_t>(static_cast<size_t>(static_cast<char*>(block) - line_range_base) / 4);
    line->next.set_raw(self);
    line->prev.set_raw(self);
    if (full) {
        line->used.code = LineLength::FULL;
        char* record = reinterpret_cast<char*>(line);
        std::memcpy(record + Line::FULL_LENGTH_AT, &length, sizeof length);
        std::memcpy(record + Line::FULL_CAPACITY_AT, &capacity, sizeof capacity);
    } else {
        line->used.code = static_cast<uint16_t>(length);
    }
    note_line_change(line, 0);  // the address may have held another line
    return line;
}

Line* line_alloc_capacity(int32_t capacity) { return new_record(0, std::max(capacity, 0)); }

Line* line_alloc(int32_t used) {
    used = std::max(used, 0);
    return new_record(used, used);
}

static size_t block_request(const Line* line) {
    if (line->used.is_full()) return Line::FULL_HEAD_BYTES + static_cast<size_t>(line->capacity());
    return sizeof(Line) + static_cast<size_t>(line->used) + 4 * (line->used.code >> LineLength::SLACK_SHIFT);
}

// The block's class follows from the stored capacity, or from the length of a line
// without one (line_set_used keeps that class).
void line_release(Line* line) {
    if (!line) return;
    note_line_change(line, 0);
    line_pool_free(line, block_request(line));
}

void line_set_used(Line* line, int32_t used) {
    if (line->used.is_full()) {
        line->used = used;
        return;
    }
    size_t block = line_pool_block_bytes(block_request(line));
    size_t exact = sizeof(Line) + static_cast<size_t>(used);
    for (unsigned steps = 0; steps <= 3; ++steps) {
        if (line_pool_block_bytes(exact + 4 * steps) == block) {
            line->used.code = static_cast<uint16_t>(used | steps << LineLength::SLACK_SHIFT);
            return;
        }
    }
    // The length no longer tells the block: the line takes the full form, whose
    // capacity is the rest of the block (at least 16 bytes past the length).
    line_pool_extend(line, block);
    char* text = reinterpret_cast<char*>(line);
    std::memmove(text + Line::FULL_HEAD_BYTES, text + sizeof(Line), static_cast<size_t>(used));
    auto capacity = static_cast<int32_t>(block - Line::FULL_HEAD_BYTES);
    std::memcpy(text + Line::FULL_CAPACITY_AT, &capacity, sizeof capacity);
    line->used.code = LineLength::FULL;
    line->used = used;
}

void line_unlink(Line* line) {
    line->prev->next = line->next;
    line->next->prev = line->prev;
    line->next = line->prev = line;
}

static void link_raw(Line* line, Line* before) {
    line->next = before;
    line->prev = before->prev;
    before->prev->next = line;
    before->prev = line;
}

void line_cache_set(Buffer* b, Line* line, int32_t number) {
    // The header's number changes when hidden lines come back, so the cache holds the
    // last line instead.
    if (line == b->header_line) {
        line = line->prev;
        --number;
    }
    if (line == b->header_line) {
        b->cached_line = nullptr;
        return;
    }
    b->cached_line = line;
    b->cached_number = number;
    b->cached_first = b->header_line->next;
}

void line_cache_replace(Buffer* b, Line* old, Line* replacement) {
    if (b->cached_line == old) b->cached_line = replacement;
    if (b->cached_line) b->cached_first = b->header_line->next;
}

void line_link_before_in(Buffer* b, Line* line, Line* before) {
    if (!b->cached_line) {
        link_raw(line, before);
        return;
    }
    if (before == b->header_line) {
        // Appending renumbers no text line.
        link_raw(line, before);
        b->cached_first = b->header_line->next;
        return;
    }
    int32_t n = line_number(b, before);  // cheap when the cache is near `before`
    link_raw(line, before);
    line_cache_set(b, before, n + 1);
}

void line_link_before(Line* line, Line* before) {
    Buffer* owner = nullptr;
    for (Buffer* b = text_state.buffer_list; b && !owner; b = b->next)
        if (b->header_line == before || (b->cached_line && b->cached_line == before)) owner = b;
    if (owner) {
        line_link_before_in(owner, line, before);
        return;
    }
    link_raw(line, before);
    for (Buffer* b = text_state.buffer_list; b; b = b->next) b->cached_line = nullptr;
}

// Moves every reference to `line` onto its next line, then unlinks and releases it.
// With no owner known, the views and saved positions of every buffer are looked at.
static void free_with_fixup(Buffer* owner, Line* line) {
    Line* next = line->next;
    auto fix = [&](Buffer* b) {
        line_move_top_lines(b, line, next);
        line_for_each_position(b, [&](Line*& l, int32_t& offset, bool) {
            if (l == line) {
                l = next;
                offset = 0;
            }
        });
    };
    if (owner) {
        fix(owner);
    } else {
        for (Buffer* b = text_state.buffer_list; b; b = b->next) fix(b);
    }
    line_unlink(line);
    line_release(line);
}

void line_replace_in(Buffer* b, Line* old, Line* replacement) {
    link_raw(replacement, old);
    line_unlink(old);
    line_cache_replace(b, old, replacement);
}

void line_free_in(Buffer* b, Line* line) {
    if (b->cached_line) {
        if (b->cached_line != line && line->next != b->header_line) {
            line_number(b, line);  // re-anchors the cache on `line`
        }
        if (b->cached_line == line) {
            if (line->next != b->header_line) {
                b->cached_line = line->next;
            } else if (line->prev != b->header_line) {
                b->cached_line = line->prev;
                --b->cached_number;
            } else {
                b->cached_line = nullptr;
            }
        }
    }
    free_with_fixup(b, line);
    if (b->cached_line) b->cached_first = b->header_line->next;
}

void line_free(Line* line) {
    Buffer* owner = nullptr;
    for (Buffer* b = text_state.buffer_list; b && !owner; b = b->next)
        if (b->cached_line == line || b->header_line == line->next) owner = b;
    if (owner) {
        line_free_in(owner, line);
        return;
    }
    for (Buffer* b = text_state.buffer_list; b; b = b->next) b->cached_line = nullptr;
    free_with_fixup(nullptr, line);
}

void line_changed(int flag) {
    // Which line changed, and where, is not told: every line may have.
    note_line_change(nullptr, 0);
    line_changed_noted(flag);
}

void line_changed_noted(int flag) {
    Buffer* b = text_state.current_buffer;
    if (!b) return;
    if (b->view_count != 1) flag = WIN_REDRAW;
    if (!(b->flags & BF_CHANGED)) {
        undo_note_save_point(b);
        b->flags |= BF_CHANGED;
        flag |= WIN_MODELINE;
    }
    for_each_view(b, [flag](View* v) { v->flags |= flag; });
}

int append_line(Buffer* buffer, std::string_view text) {
    if (line_too_long(static_cast<int64_t>(text.size()))) return FALSE;
    Line* line = line_alloc(static_cast<int32_t>(text.size()));
    if (!line) return FALSE;
    if (!text.empty()) std::memcpy(line->text(), text.data(), text.size());
    line_link_before_in(buffer, line, buffer->header_line);
    if (buffer->dot_line == buffer->header_line) buffer->dot_line = line;
    undo_lose_save_point(buffer);  // no record tells undo of this line
    return TRUE;
}

int32_t line_number(Buffer* buffer, const Line* line) {
    Line* header = buffer->header_line;
    if (buffer->cached_line && buffer->cached_first != header->next) buffer->cached_line = nullptr;
    Line* target = const_cast<Line*>(line);

    // Three walks at once: down from the top, and both ways from the cached line.
    Line* top = header->next;
    int32_t top_number = 1;
    bool top_active = true;
    Line* down = buffer->cached_line;
    Line* up = buffer->cached_line;
    int32_t down_number = buffer->cached_number, up_number = buffer->cached_number;
    bool down_active = down != nullptr, up_active = up != nullptr;
    int32_t found = -1;
    while (found < 0 && (top_active || down_active || up_active)) {
        if (top_active) {
            if (top == target) {
                found = top_number;
                break;
            }
            if (top == header) {
                top_active = false;
            } else {
                top = top->next;
                ++top_number;
            }
        }
        if (down_active) {
            if (down == target) {
                found = down_number;
                break;
            }
            if (down == header || !down->next) {
                down_active = false;
            } else {
                down = down->next;
                ++down_number;
            }
        }
        if (up_active) {
            if (up == target) {
                found = up_number;
                break;
            }
            if (up->prev == header || !up->prev) {
                up_active = false;
            } else {
                up = up->prev;
                --up_number;
            }
        }
    }
    if (found < 0) return top_number;  // not a line of this buffer
    line_cache_set(buffer, target, found);
    return found;
}
