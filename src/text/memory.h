// The editor's allocator: on failure it sheds the oldest undo records of the least
// recently used buffer and retries.
#pragma once
#include <cstddef>

void* memory_alloc(std::size_t size);
void* memory_realloc(void* block, std::size_t size);
void memory_free(void* block);

// Test hook: the next `count` raw allocation attempts fail (-1: every attempt fails,
// 0: none). Each retry after shedding undo history is one attempt.
void memory_fail_next(long count);

// For allocators built on other sources (the line pool), so they keep the same
// contract. True when this attempt must fail (the test hook consumes one attempt).
bool memory_attempt_fails();
// Undo history lives on the heap. Sheds it, oldest first from the least recently used
// buffer, until at least `bytes` are released (constant time a record); the bytes
// released, 0 when there was none left to give up.
std::size_t memory_reclaim(std::size_t bytes);
// As memory_reclaim, then hands the heap's free pages back to the system, for an
// allocator that takes its memory from the system rather than the heap.
std::size_t memory_reclaim_for_system(std::size_t bytes);
