// The line pool: bump allocation from aligned chunks, per-class free lists.
#include "text/line_pool.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>

#include "text/buffer.h"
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
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr std::size_t STEP = 8;
constexpr std::size_t CLASS_COUNT = LINE_POOL_MAX_BYTES / STEP + 1;
constexpr std::size_t CHUNK_BYTES = std::size_t{2} << 20;  // one huge page

// Allocator-private, like the system allocator's own arenas: it outlives any reset
// of the editor's state, since lines may be released after it.
struct Pool {
    std::array<void*, CLASS_COUNT> free_list{};  // per class: freed blocks, linked through
                                                 // their first word
    char* bump = nullptr;   // unused part of the newest chunk
    char* limit = nullptr;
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

void push_free(void* block, std::size_t cls) {
    unpoison(block, sizeof(void*));
    *static_cast<void**>(block) = pool.free_list[cls];
    poison(block, cls * STEP);
    pool.free_list[cls] = block;
}

// A fresh chunk aligned to its size, so the kernel can back it with one huge page.
char* map_chunk() {
    std::size_t span = 2 * CHUNK_BYTES;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1);
    if (aligned > start) munmap(raw, aligned - start);
    std::uintptr_t end = aligned + CHUNK_BYTES;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    auto* chunk = reinterpret_cast<char*>(aligned);
    madvise(chunk, CHUNK_BYTES, MADV_HUGEPAGE);  // a hint: small pages do as well
#ifdef LINE_POOL_ASAN
    // Lines in chunks hold the only pointers to lines too long for the pool.
    __lsan_register_root_region(chunk, CHUNK_BYTES);
#endif
    poison(chunk, CHUNK_BYTES);
    return chunk;
}

// One attempt at a block of class `cls` for `wanted` bytes (only those become
// addressable); nullptr when no chunk could be had.
void* take(std::size_t cls, std::size_t wanted) {
    std::size_t bytes = cls * STEP;
    if (void* block = pool.free_list[cls]) {
        unpoison(block, sizeof(void*));
        pool.free_list[cls] = *static_cast<void**>(block);
        poison(block, bytes);
        unpoison(block, wanted);
        return block;
    }
    if (static_cast<std::size_t>(pool.limit - pool.bump) < bytes) {
        char* chunk = map_chunk();
        if (!chunk) return nullptr;
        // The old chunk's tail still serves a smaller class.
        std::size_t rest = static_cast<std::size_t>(pool.limit - pool.bump);
        if (rest >= STEP) push_free(pool.bump, rest / STEP);
        pool.bump = chunk;
        pool.limit = chunk + CHUNK_BYTES;
    }
    void* block = pool.bump;
    pool.bump += bytes;
    unpoison(block, wanted);
    return block;
}

}  // namespace

void* line_pool_alloc(std::size_t bytes) {
    if (bytes > LINE_POOL_MAX_BYTES) return memory_alloc(bytes);
    std::size_t cls = (bytes + STEP - 1) / STEP;
    if (cls == 0) cls = 1;
    for (;;) {
        // The hook's usual answer is found inline: this runs once for every line read.
        if (text_state.memory_fail_count == 0 || !memory_attempt_fails()) {
            if (void* block = take(cls, bytes)) return block;
        }
        if (!memory_reclaim()) return nullptr;
    }
}

void line_pool_free(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes > LINE_POOL_MAX_BYTES) {
        memory_free(block);
        return;
    }
    std::size_t cls = (bytes + STEP - 1) / STEP;
    push_free(block, cls == 0 ? 1 : cls);
}
