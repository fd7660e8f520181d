// The kill ring: adding to the current kill buffer, emptying it, moving to the next.
#include "text/kill_ring.h"

#include "ground/status.h"
#include "ground/message.h"
#include "text/buffer.h"
#include "text/memory.h"

// Stores killed text in chains of fixed-size chunks that can grow at either end, one chain for
// each buffer of the ring. Insertion, clearing and reading work on the buffer that kill_index
// selects, and moving on empties the next one before it is used. The last chunk fills upwards to
// tail_used, the first downwards from front_free.
KillBuffer& current_kill() { return text_state.kill_ring.buffers[text_state.kill_ring.kill_index]; }

namespace {

KillChunk* new_chunk() {
    auto* chunk = static_cast<KillChunk*>(memory_alloc(sizeof(KillChunk)));
    if (!chunk) {
        write_message("%%Out of memory");
        return nullptr;
    }
    chunk->next = nullptr;
    return chunk;
}

void clear_kill_buffer(KillBuffer& kb) {
    KillChunk* c = kb.head;
    while (c) {
        KillChunk* next = c->next;
        memory_free(c);
        c = next;
    }
    kb = KillBuffer{};
}

}  // namespace

// Adds one byte and returns FALSE, with the kill buffer unchanged, when no chunk can be had.
int kill_insert(bool at_front, int c) {
    KillBuffer& kb = current_kill();
    if (!at_front) {
        if (kb.tail_used >= KILL_CHUNK) {
            KillChunk* chunk = new_chunk();
            if (!chunk) return FALSE;
            if (!kb.head) kb.head = chunk;
            else kb.tail->next = chunk;
            kb.tail = chunk;
            kb.tail_used = 0;
        }
        kb.tail->text[kb.tail_used++] = static_cast<char>(c);
        return TRUE;
    }
    if (kb.front_free == 0) {
        KillChunk* chunk = new_chunk();
        if (!chunk) return FALSE;
        if (kb.head) {
            chunk->next = kb.head;
            kb.head = chunk;
        } else {
            kb.head = kb.tail = chunk;
            // The first byte put in front goes to the chunk's last place, so the tail counts as
            // full and a later append starts a new chunk.
            kb.tail_used = KILL_CHUNK;
        }
        kb.front_free = KILL_CHUNK;
    }
    kb.head->text[--kb.front_free] = static_cast<char>(c);
    return TRUE;
}

void kill_clear() { clear_kill_buffer(current_kill()); }

void kill_ring_reset() {
    for (KillBuffer& kb : text_state.kill_ring.buffers) clear_kill_buffer(kb);
    text_state.kill_ring.kill_index = 0;
    text_state.kill_ring.yank_length = 0;
}

void kill_next() {
    KillRing& ring = text_state.kill_ring;
    // The index wraps from the last buffer to 0, so the text killed longest ago in a full round is
    // the one given up.
    ring.kill_index = (ring.kill_index + 1) % KILL_BUFFERS;
    kill_clear();
}

std::string kill_text() {
    std::string text;
    for_each_kill_piece(current_kill(), [&](std::string_view piece) { text += piece; });
    return text;
}

bool kill_empty() {
    bool empty = true;
    for_each_kill_piece(current_kill(), [&](std::string_view) { empty = false; });
    return empty;
}
