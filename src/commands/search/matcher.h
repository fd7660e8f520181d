// The MAGIC matcher: an element array becomes a small program of character sets,
// branches and position tests, run over the buffer as a set of threads in priority
// order. The result is the one a greedy backtracking matcher that tries each start in
// turn would give, but time grows only with characters x program size and memory only
// with the program, whatever the pattern or the line.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "commands/search/buffer_cursor.h"
#include "commands/search/literal_finder.h"
#include "commands/search/pattern.h"

enum class Op : uint8_t { consume, split, jump, line_start, line_end, word_start, word_end,
                          group_open, group_close, match };

struct Instr {
    Op op = Op::match;
    int x = 0;  // split: the preferred branch; jump: the target; groups: the number
    int y = 0;  // split: the other branch
    std::array<uint64_t, 4> set{};  // consume: the characters taken
    bool has(int c) const { return (set[c >> 6] >> (c & 63)) & 1; }
};

struct Program {
    std::vector<Instr> code;
    int direction = 0;
    int group_count = 0;
    bool has_prefix = false;       // every match begins (in the direction) with `prefix`
    LiteralFinder prefix;
    bool pure_literal = false;     // the pattern is that literal alone
    // A literal every match holds, on the line where the match begins (nothing before
    // it can take a line end): lines without it are passed over without running the
    // threads. Only used when there is no prefix.
    bool has_required = false;
    LiteralFinder required;
    bool line_starts_only = false; // forward matches begin at a line start
};

Program build_program(const Pattern& elements, int direction, bool exact, const CaseFold& fold);

// A match: start and end in the order of travel; group counts are cursor counts.
struct MatchSpan {
    Cursor start, end;
    std::array<int64_t, 10> open{}, close{};
};

// The first match whose attempt start lies at or beyond `from` in the direction and
// short of the buffer's boundary.
FindResult find_match(const Program& program, Cursor from, const Line* header, MatchSpan& out);
