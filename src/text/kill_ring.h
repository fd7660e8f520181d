// The kill ring: 16 kill buffers, each a chain of 250-byte chunks. Line breaks are 0x0D.
#pragma once
#include <array>
#include <string>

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

int kill_insert(bool at_front, int c);
void kill_clear();
// Empties all 16 kill buffers and releases their chunks (state reset).
void kill_ring_reset();
void kill_next();
// A copy of the current kill buffer's text (for tests; yank reads the chunks).
std::string kill_text();
bool kill_empty();

int cmd_yank(int f, int n);
int cmd_yank_pop(int f, int n);
int cmd_cycle_ring(int f, int n);
int cmd_delete_kill_ring(int f, int n);
int cmd_insert_space(int f, int n);
