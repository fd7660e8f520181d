// The editor's allocator. When the system allocator fails it gives up undo history,
// oldest first, of the least recently used buffer and tries again.
#include "text/memory.h"

#include <cstdlib>

#include "text/buffer.h"
#include "text/undo.h"

// The test hook: text_state.memory_fail_count attempts still fail on purpose.
bool memory_attempt_fails() {
    if (text_state.memory_fail_count == 0) return false;
    if (text_state.memory_fail_count > 0) --text_state.memory_fail_count;
    return true;
}

bool memory_reclaim() {
    for (;;) {
        Buffer* victim = least_recently_used_buffer();
        if (!victim) return false;
        if (shed_oldest_undo(victim)) return true;
        victim->last_used = 0;  // nothing to give: not picked again until made current
    }
}

void memory_fail_next(long count) { text_state.memory_fail_count = count < -1 ? -1 : count; }

void* memory_alloc(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        void* block = memory_attempt_fails() ? nullptr : std::malloc(size);
        if (block) return block;
        if (!memory_reclaim()) return nullptr;
    }
}

void* memory_realloc(void* block, std::size_t size) {
    if (!block) return memory_alloc(size);
    if (size == 0) size = 1;
    for (;;) {
        void* grown = memory_attempt_fails() ? nullptr : std::realloc(block, size);
        if (grown) return grown;
        if (!memory_reclaim()) return nullptr;
    }
}

void memory_free(void* block) { std::free(block); }
