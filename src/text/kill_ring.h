// The kill ring: 16 kill buffers, each a chain of 250-byte chunks. Line breaks are 0x0D.
#pragma once
#include <array>
#include <string>
#include <string_view>

constexpr int KILL_BUFFERS = 16;
constexpr int KILL_CHUNK = 250;

struct KillChunk {
    KillChunk* next;
    char text[KILL_CHUNK];
};

struct KillBuffer {
    KillChunk* head = nullptr;  // first chunk
    KillChunk* tail = nullptr;  // last chunk
    int front_free = 0;         // free bytes at the start of the head chunk
    int tail_used = KILL_CHUNK; // bytes used in the tail chunk
};

struct KillRing {
    std::array<KillBuffer, KILL_BUFFERS> buffers{};
    int kill_index = 0;   // the current kill buffer
    long yank_length = 0; // characters inserted by the last yank
};

[[nodiscard]] int kill_insert(bool at_front, int c);
void kill_clear();
// Empties all 16 kill buffers and releases their chunks (state reset).
void kill_ring_reset();
void kill_next();
// A copy of the current kill buffer's text (for tests; yank reads the chunks).
std::string kill_text();
bool kill_empty();
// The kill buffer in use.
KillBuffer& current_kill();

// Calls fn on each piece of the kill buffer's text, in order: yank reads the chunks
// in place, so a huge kill is never copied.
template <typename F> void for_each_kill_piece(const KillBuffer& kb, F fn) {
    for (const KillChunk* c = kb.head; c; c = c->next) {
        int start = c == kb.head ? kb.front_free : 0;
        int end = c == kb.tail ? kb.tail_used : KILL_CHUNK;
        if (end > start) fn(std::string_view(c->text + start, static_cast<size_t>(end - start)));
    }
}
