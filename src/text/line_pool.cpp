// The line pool: bump allocation through one reserved range, per-class free lists.
#include "text/line_pool.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/buffer.h"
#include "text/line.h"
#include "text/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define LINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINE_POOL_ASAN 1
#endif
#endif

#ifdef LINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

char* line_range_base = nullptr;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which only costs speed
#endif

namespace {

constexpr std::size_t STEP = 4;  // the unit of blocks and of links
constexpr std::size_t SMALL_CLASSES = LINE_POOL_MAX_BYTES / STEP + 1;
constexpr int LARGE_SPLIT_BITS = 3;  // eight classes per doubling: at most 1/8 wasted
constexpr int LARGE_FIRST_POWER = std::bit_width(LINE_POOL_MAX_BYTES) - 1;
constexpr int LARGE_LAST_POWER = 32;  // past a longest line's block
constexpr std::size_t LARGE_MAX_BYTES = std::size_t{1} << LARGE_LAST_POWER;
constexpr std::size_t LARGE_CLASSES = (LARGE_LAST_POWER - LARGE_FIRST_POWER) << LARGE_SPLIT_BITS;
constexpr std::size_t CHUNK_BYTES = LINE_POOL_CHUNK_BYTES;
constexpr std::size_t PAGE_BYTES = 4096;
// A huge page that takes longer was made by compacting memory, not found free.
constexpr double SLOW_HUGE_PAGE_US = 1000;
// Chunks of small pages after that (256 MB), before huge pages are tried again.
constexpr int SMALL_PAGE_CHUNKS = 128;
// Freed blocks at least this large give their pages back to the kernel.
constexpr std::size_t RETURN_PAGES_BYTES = 64 * 1024;
// A link has 32 bits of 4-byte units; less than a minimum is not worth having.
constexpr std::size_t RANGE_MAX_BYTES = (std::size_t{1} << 32) * STEP;
constexpr std::size_t RANGE_MIN_BYTES = std::size_t{16} << 20;

static_assert(LARGE_MAX_BYTES >= Line::FULL_HEAD_BYTES + std::size_t{LINE_MAX_LENGTH});

// Allocator-private, like the system allocator's own arenas: it outlives any reset
// of the editor's state, since lines may be released after it.
struct Pool {
    char* base = nullptr;  // the range: [base, base + bytes)
    std::size_t bytes = 0;
    bool refused = false;      // no range could be had
    char* top = nullptr;       // start of the part never handed out
    char* committed = nullptr; // end of the readable and writable part
    std::size_t room = SIZE_MAX;  // test hook: bytes still allowed
    // Per class: the first freed block (offset in steps, 0: none), each linked to the
    // next through its first 4 bytes.
    std::array<uint32_t, SMALL_CLASSES> small_free{};
    std::array<uint32_t, LARGE_CLASSES> large_free{};
    // Why the last attempt found no block: the range has no room (only blocks of the
    // range could help), or the system would not commit memory to it.
    bool short_of_room = false;
    // Chunks still to be filled with small pages after a huge page came slowly.
    int small_pages_left = 0;
};
Pool pool;

// Under AddressSanitizer a block is addressable only while it is handed out, so
// overruns past a line's text and use after release are caught as with malloc.
void poison(void* at, std::size_t bytes) {
#ifdef LINE_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}
void unpoison(void* at, std::size_t bytes) {
#ifdef LINE_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

// Index of the large class serving `bytes` (above LINE_POOL_MAX_BYTES), and its size.
std::size_t large_class(std::size_t bytes, std::size_t& rounded) {
    int power = std::bit_width(bytes - 1) - 1;  // 2^power < bytes <= 2^(power + 1)
    std::size_t step = std::size_t{1} << (power - LARGE_SPLIT_BITS);
    std::size_t low = std::size_t{1} << power;
    std::size_t part = (bytes - low + step - 1) / step;  // 1 .. 8
    rounded = low + part * step;
    return (static_cast<std::size_t>(power - LARGE_FIRST_POWER) << LARGE_SPLIT_BITS) + part - 1;
}

// The block of a small class serving `bytes` (at most LINE_POOL_MAX_BYTES).
constexpr std::size_t small_block_bytes(std::size_t bytes) {
    return bytes <= STEP ? STEP : (bytes + STEP - 1) & ~(STEP - 1);
}

uint32_t& free_head(std::size_t block_bytes) {
    if (block_bytes <= LINE_POOL_MAX_BYTES) return pool.small_free[block_bytes / STEP];
    std::size_t rounded;
    return pool.large_free[large_class(block_bytes, rounded)];
}

uint32_t offset_of(const char* block) { return static_cast<uint32_t>((block - pool.base) / STEP); }

// Takes the largest range the system grants (a link reaches at most 16 GB), leaving
// half of any address-space limit to the rest of the editor.
bool reserve() {
    if (pool.base) return true;
    if (pool.refused) return false;
    std::size_t want = RANGE_MAX_BYTES;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        want = std::min<std::size_t>(want, std::bit_floor(static_cast<std::size_t>(limit.rlim_cur / 2)));
    for (; want >= RANGE_MIN_BYTES; want /= 2) {
        // Room to align the start to a chunk, so chunks can be huge pages.
        std::size_t span = want + CHUNK_BYTES;
        void* raw = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) continue;
        auto start = reinterpret_cast<std::uintptr_t>(raw);
        std::uintptr_t aligned = (start + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1);
        if (aligned > start) munmap(raw, aligned - start);
        std::uintptr_t end = aligned + want;
        if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
        pool.base = reinterpret_cast<char*>(aligned);
        pool.bytes = want;
        pool.top = pool.base + STEP;  // offset 0 stands for no line
        pool.committed = pool.base;
        // Small pages unless a chunk asks for a huge one (fill_chunk).
        madvise(pool.base, want, MADV_NOHUGEPAGE);
        line_range_base = pool.base;
        return true;
    }
    pool.refused = true;
    return false;
}

double now_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Fills in a fresh chunk's pages in one call instead of a fault for each, as one
// huge page while the kernel has them at hand. When it has none, the usual setting
// makes it compact memory for one: about 4.5 ms a chunk here, against 0.6 ms for
// 512 small pages and 0.05 for a free huge page. So one slow chunk turns huge pages
// off for a while (the same file read in 15 ms one time and 85 the next before).
void fill_chunk(char* chunk) {
    if (pool.small_pages_left > 0) {
        pool.small_pages_left--;
        madvise(chunk, CHUNK_BYTES, MADV_POPULATE_WRITE);
        return;
    }
    double start = now_us();
    madvise(chunk, CHUNK_BYTES, MADV_HUGEPAGE);
    madvise(chunk, CHUNK_BYTES, MADV_POPULATE_WRITE);
    if (now_us() - start > SLOW_HUGE_PAGE_US) pool.small_pages_left = SMALL_PAGE_CHUNKS;
}

// Makes the range up to `end` readable and writable, a chunk at a time.
bool commit(char* end) {
    if (end <= pool.committed) return true;
    std::size_t need = static_cast<std::size_t>(end - pool.base);
    std::size_t upto = std::min((need + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1), pool.bytes);
    char* new_end = pool.base + upto;
    std::size_t grow = static_cast<std::size_t>(new_end - pool.committed);
    if (mprotect(pool.committed, grow, PROT_READ | PROT_WRITE) != 0) return false;
    // The first chunk is left to faults: a small file should not cost 2 MB of
    // zeroed pages at start-up. Past it the lines come by the million.
    for (char* chunk = std::max(pool.committed, pool.base + CHUNK_BYTES); chunk < new_end; chunk += CHUNK_BYTES)
        fill_chunk(chunk);
    poison(pool.committed, grow);
    pool.committed = new_end;
    return true;
}

void push_free(char* block, std::size_t block_bytes) {
    uint32_t& head = free_head(block_bytes);
    poison(block, block_bytes);
    unpoison(block, sizeof head);
    std::memcpy(block, &head, sizeof head);
    poison(block, sizeof head);
    head = offset_of(block);
}

// The first block of a non-empty free list, taken off it; `wanted` bytes of it
// become addressable.
char* pop_free(uint32_t& head, std::size_t wanted) {
    char* block = pool.base + std::size_t{head} * STEP;
    unpoison(block, sizeof head);
    std::memcpy(&head, block, sizeof head);
    // Lines are mostly taken one after another: fetching the next block now keeps
    // the next line from waiting on memory.
    if (head) __builtin_prefetch(pool.base + std::size_t{head} * STEP, 1);
    poison(block, sizeof head);
    unpoison(block, wanted);
    return block;
}

// The next `block_bytes` of the range, or nullptr when it has no room or no memory
// could be committed.
char* bump(std::size_t block_bytes, std::size_t wanted) {
    pool.short_of_room = true;
    if (!reserve()) return nullptr;
    std::size_t left = static_cast<std::size_t>(pool.base + pool.bytes - pool.top);
    if (block_bytes > left) return nullptr;
    pool.short_of_room = false;
    if (!commit(pool.top + block_bytes)) return nullptr;
    char* block = pool.top;
    pool.top += block_bytes;
    __builtin_prefetch(pool.top + 256, 1);
    unpoison(block, wanted);
    return block;
}

// One attempt at a block of `block_bytes` for `wanted` bytes (only those become
// addressable).
void* take(std::size_t block_bytes, std::size_t wanted) {
    if (block_bytes > pool.room) {
        pool.short_of_room = true;
        return nullptr;
    }
    uint32_t& head = free_head(block_bytes);
    char* block = head ? pop_free(head, wanted) : bump(block_bytes, wanted);
    if (block && pool.room != SIZE_MAX) pool.room -= block_bytes;
    return block;
}

}  // namespace

std::size_t line_pool_block_bytes(std::size_t bytes) {
    if (bytes <= LINE_POOL_MAX_BYTES) return small_block_bytes(bytes);
    std::size_t rounded;
    large_class(std::min(bytes, LARGE_MAX_BYTES), rounded);
    return rounded;
}

// Past the fast path: large blocks, fresh chunks, the test hooks and shedding undo
// history.
static void* alloc_slow(std::size_t bytes) {
    if (bytes > LARGE_MAX_BYTES) return nullptr;
    std::size_t block_bytes = line_pool_block_bytes(bytes);
    for (;;) {
        if (memory_attempt_fails()) {
            // The test hook stands for the heap refusing: one record goes, as there.
            if (memory_reclaim(1) == 0) return nullptr;
            continue;
        }
        if (void* block = take(block_bytes, bytes)) return block;
        // Undo history is on the heap: giving it up hands memory back to the system,
        // never room in the range.
        if (pool.short_of_room) return nullptr;
        if (memory_reclaim_for_system(CHUNK_BYTES) == 0) return nullptr;
    }
}

void* line_pool_alloc(std::size_t bytes) {
    // Inline, the common case: this runs once for every line read.
    if (bytes <= LINE_POOL_MAX_BYTES && text_state.memory_fail_count == 0 && pool.room == SIZE_MAX) {
        std::size_t block_bytes = small_block_bytes(bytes);
        uint32_t& head = pool.small_free[block_bytes / STEP];
        if (head) return pop_free(head, bytes);
        if (pool.top && block_bytes <= static_cast<std::size_t>(pool.committed - pool.top)) {
            char* block = pool.top;
            pool.top += block_bytes;
            __builtin_prefetch(pool.top + 256, 1);
            unpoison(block, bytes);
            return block;
        }
    }
    return alloc_slow(bytes);
}

void line_pool_free(void* block, std::size_t bytes) {
    if (!block) return;
    std::size_t block_bytes = line_pool_block_bytes(bytes);
    auto* at = static_cast<char*>(block);
    if (block_bytes >= RETURN_PAGES_BYTES) {
        // The first 4 bytes hold the free-list link; whole pages after them go back.
        auto first = (reinterpret_cast<std::uintptr_t>(at) + sizeof(uint32_t) + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
        auto last = (reinterpret_cast<std::uintptr_t>(at) + block_bytes) & ~(PAGE_BYTES - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
    if (at + block_bytes == pool.top) {
        // The newest block: the bump pointer takes it back, so a buffer released from
        // its end leaves the range to be filled in order again.
        poison(at, block_bytes);
        pool.top = at;
        return;
    }
    push_free(at, block_bytes);
}

void line_pool_extend(void* block, std::size_t bytes) { unpoison(block, bytes); }

LinePoolRange line_pool_range() { return {pool.base, pool.bytes}; }

void line_pool_limit_room(std::size_t bytes) { pool.room = bytes; }
