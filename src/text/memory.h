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
// Sheds one undo record (oldest of the least recently used buffer); false when
// there is none left to give up.
bool memory_reclaim();
