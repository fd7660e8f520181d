// The editor's allocator. When the system allocator fails it gives up undo history,
// oldest first, of the least recently used buffer and tries again.
#include "text/memory.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "text/buffer.h"
#include "text/undo.h"

// The test hook: text_state.memory_fail_count attempts still fail on purpose.
bool memory_attempt_fails() {
    if (text_state.memory_fail_count == 0) return false;
    if (text_state.memory_fail_count > 0) --text_state.memory_fail_count;
    return true;
}

std::size_t memory_reclaim(std::size_t bytes) {
    std::size_t released = 0;
    while (released < bytes) {
        Buffer* victim = least_recently_used_buffer();
        if (!victim) break;
        std::size_t got = shed_oldest_undo(victim);
        if (got == 0) victim->last_used = 0;  // nothing to give: not picked again until made current
        released += got;
    }
    return released;
}

std::size_t memory_reclaim_for_system(std::size_t bytes) {
    std::size_t released = memory_reclaim(bytes);
#if defined(__GLIBC__)
    // Freed records stay with the heap until it is trimmed.
    if (released > 0) malloc_trim(0);
#endif
    return released;
}

void memory_fail_next(long count) { text_state.memory_fail_count = count < -1 ? -1 : count; }

// Each failed attempt gives up one record before the next.
void* memory_alloc(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        void* block = memory_attempt_fails() ? nullptr : std::malloc(size);
        if (block) return block;
        if (memory_reclaim(1) == 0) return nullptr;
    }
}

void* memory_realloc(void* block, std::size_t size) {
    if (!block) return memory_alloc(size);
    if (size == 0) size = 1;
    for (;;) {
        void* grown = memory_attempt_fails() ? nullptr : std::realloc(block, size);
        if (grown) return grown;
        if (memory_reclaim(1) == 0) return nullptr;
    }
}

void memory_free(void* block) { std::free(block); }
