// Storage for line records. Most lines are short and a large file has millions of
// them, so small blocks come in size classes of 8-byte steps, carved from 2 MB
// chunks (huge pages where the kernel grants them) and kept on per-class free lists;
// larger blocks go to memory_alloc. Chunks are kept for reuse, never given back, so
// the pool is no part of the editor record: it outlives a reset of the editor.
#pragma once
#include <cstddef>

// The largest block served from the chunks.
constexpr std::size_t LINE_POOL_MAX_BYTES = 1024;

// A block of at least `bytes` bytes, 8-aligned; nullptr when even shedding undo
// history found no memory. Like memory_alloc, each try is one attempt of the
// memory_fail_next test hook.
void* line_pool_alloc(std::size_t bytes);
// Gives back a block from line_pool_alloc; `bytes` must be what was asked for.
void line_pool_free(void* block, std::size_t bytes);
