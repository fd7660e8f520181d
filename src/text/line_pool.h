// Storage for line records. Most lines are short and a large file has millions of
// them, so every block comes from one address range reserved at the first use and
// committed in 2 MB chunks, each past the first filled in by one call (as a huge
// page while the kernel has one free); lines link by 32-bit offsets into it. Blocks
// are multiples of 4 bytes: small ones in classes of 4-byte steps, larger ones in
// classes of eighths of a power of two, each class with its free list; the pages of
// a large freed block go back to the kernel. The range is kept for reuse, never
// given back, so the pool is no part of the editor record: it outlives a reset of
// the editor.
#pragma once
#include <cstddef>

#ifdef OZMIN_SMALL_LINE_BLOCKS
// A test build only: few small classes and small chunks, so that short lines already
// cross from one class to the next and from a chunk into a fresh one.
constexpr std::size_t LINE_POOL_MAX_BYTES = 64;
constexpr std::size_t LINE_POOL_CHUNK_BYTES = std::size_t{64} << 10;
#else
// The largest block of the small classes.
constexpr std::size_t LINE_POOL_MAX_BYTES = 1024;
// The range is committed a chunk at a time: one huge page.
constexpr std::size_t LINE_POOL_CHUNK_BYTES = std::size_t{2} << 20;
#endif

// A block of at least `bytes` bytes, 4-aligned, inside the range; nullptr when even
// shedding undo history found no memory (or no room in the range). Like
// memory_alloc, each try is one attempt of the memory_fail_next test hook.
void* line_pool_alloc(std::size_t bytes);
// Gives back a block from line_pool_alloc; `bytes` must be what was asked for, or
// anything with the same line_pool_block_bytes.
void line_pool_free(void* block, std::size_t bytes);
// The bytes a block asked for with `bytes` really takes.
std::size_t line_pool_block_bytes(std::size_t bytes);
// The first `bytes` of a block, up to its line_pool_block_bytes, become usable: a
// block may grow into its rounding.
void line_pool_extend(void* block, std::size_t bytes);

// The reserved range (base nullptr before the first block or when none was granted).
struct LinePoolRange {
    char* base;
    std::size_t bytes;
};
LinePoolRange line_pool_range();
// Test hook: at most `bytes` more are handed out, as if the range were that full;
// SIZE_MAX lifts the limit.
void line_pool_limit_room(std::size_t bytes);
