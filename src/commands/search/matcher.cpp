// The matcher's program builder and its thread runner.
#include "commands/search/matcher.h"

#include <algorithm>
#include <type_traits>

#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "services/core/key_input.h"

namespace {

// Turns pattern elements into a small instruction program and runs it over the buffer one
// character at a time. build_program lays out the instructions and notes shortcuts: a literal
// every match begins with, a literal its first line must hold, or a start at line starts only.
// find_match hands a pattern that is one plain literal to the literal finder; otherwise a Runner
// moves an ordered list of threads in step, and earlier threads win. When the pattern has groups,
// a second run from the found start records their positions, so the long scan carries little data
// per thread.
constexpr long STEPS_PER_INTERRUPT_CHECK = 1L << 16;

// Must agree with Instr::has: character 65 is bit 1 of word 1.
void set_add(Instr& in, int c) { in.set[c >> 6] |= uint64_t{1} << (c & 63); }

// Case is settled here, by putting in every byte with the same fold, so the run needs just one bit
// test per character.
Instr consume_char(int c, const CaseFold& fold) {
    Instr in;
    in.op = Op::consume;
    for (int d = 0; d < 256; ++d)
        if (fold.fold[d] == fold.fold[c & 0xFF]) set_add(in, d);
    return in;
}

Instr consume_element(const PatternElement& e, bool exact, const CaseFold& fold) {
    if (e.base() == PAT_CHAR) return consume_char(e.value, fold);
    Instr in;
    in.op = Op::consume;
    for (int d = 0; d < 256; ++d) {
        bool take = false;
        if (e.base() == PAT_ANY) {
            take = d != LINE_END_CHAR;
        } else {
            // Without exact a letter counts as in the class when either of its cases is. The
            // negation comes after this, so a negated class holding a refuses A as well. A line
            // end is taken by a negated class that does not list 13.
            bool in_class = class_has(e.bits, d) || (!exact && is_letter(d) && class_has(e.bits, flip_case(d)));
            take = e.base() == PAT_CLASS ? in_class : !in_class;
        }
        if (take) set_add(in, d);
    }
    return in;
}

bool zero_width(int kind) { return kind >= PAT_LINE_START && kind <= PAT_GROUP_CLOSE; }

// The literal text (in text order) an element stands for, when it is one.
bool element_literal(const PatternElement& e, int direction, std::string& text) {
    // Compares the whole kind, closure bits included, so a character with a star is not a literal.
    // Reverse arrays hold their text reversed; turning it round gives text order again.
    if (e.kind == PAT_LITERAL || e.kind == PAT_SKIP_LITERAL) {
        text = e.text;
        if (direction != 0) std::reverse(text.begin(), text.end());
        return true;
    }
    if (e.kind == PAT_CHAR) {
        text = std::string(1, static_cast<char>(e.value));
        return true;
    }
    return false;
}

// The longest run of plain characters (in text order) that every match holds, taken
// only where no element before it in the direction of travel can take a line end, so
// a match begins on the line where the run is found. Empty when there is none.
std::string required_literal(const Pattern& elements, int direction, bool exact, const CaseFold& fold) {
    std::string best, run;
    auto end_run = [&] {
        // Strictly longer, so the first run met wins a tie.
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    for (const PatternElement& e : elements) {
        int base = e.base();
        if (base == PAT_END) break;
        std::string text;
        if (!(e.kind & PAT_CLOSURES) && element_literal(e, 0, text)) {
            // From a line end on, the match may lie on another line, so nothing later can be used.
            if (text.find(static_cast<char>(LINE_END_CHAR)) != std::string::npos) break;
            run += text;  // travel order; put in text order below
            continue;
        }
        if (zero_width(base)) continue;  // takes no character: the run goes on across it
        end_run();
        // For .*foo[^x]bar the dot ends an empty run and cannot take a line end, then foo is
        // collected. [^x] can take a 13, so the result is foo and bar is not looked at.
        if (consume_element(e, exact, fold).has(LINE_END_CHAR)) return best;
    }
    end_run();
    if (direction != 0) std::reverse(best.begin(), best.end());
    return best;
}

// Positions outside the line count as non-word, which lets a word start at offset 0 and end at the
// end of the line.
bool word_at(const Line* l, int32_t i) { return i >= 0 && i < l->used && is_word_char(l->at(i)); }

// The tests look at the text around the offset and not at the direction of travel, so forward and
// reverse programs share them.
bool assertion_holds(Op op, const Cursor& c) {
    switch (op) {
    case Op::line_start: return c.offset == 0;
    case Op::line_end: return c.offset == c.line->used;
    case Op::word_start: return word_at(c.line, c.offset) && !word_at(c.line, c.offset - 1);
    case Op::word_end: return !word_at(c.line, c.offset) && word_at(c.line, c.offset - 1);
    default: return true;
    }
}

// What a thread carries during the scan. Threads are copied at every branch and step, so it holds
// the start alone.
struct NoGroups {
    Cursor start;
};
// Used by the second run. Groups are numbered from 1, so slots 1 to 9 are filled and slot 0 stays
// 0.
struct WithGroups {
    Cursor start;
    std::array<int64_t, 10> open{}, close{};
};

template <typename Caps> struct Thread {
    int pc;
    Caps caps;
};

// The order of threads is their priority. Raising stamp makes all marks stale at once, so emptying
// the list does not cost a pass over the program.
template <typename Caps> struct ThreadList {
    std::vector<Thread<Caps>> threads;
    std::vector<uint64_t> mark;  // == stamp: the instruction is on the list already
    uint64_t stamp = 1;
    void reset() {
        threads.clear();
        ++stamp;
    }
};

template <typename Caps> struct Runner {
    const Program& p;
    const Line* header;
    std::vector<Thread<Caps>> stack;
    Cursor required_found{};  // where skip_to_required last found the literal

    // Follows branches and position tests from pc at position c, in priority order,
    // leaving the character takers and the match on the list.
    void add(ThreadList<Caps>& list, int pc, const Caps& caps, const Cursor& c) {
        stack.clear();
        stack.push_back({pc, caps});
        while (!stack.empty()) {
            Thread<Caps> t = stack.back();
            stack.pop_back();
            for (;;) {
                // The first thread to reach an instruction at this position keeps it; a later one
                // would go on identically with lower priority. This also ends loops and bounds the
                // list by the program size.
                if (list.mark[t.pc] == list.stamp) break;
                list.mark[t.pc] = list.stamp;
                const Instr& in = p.code[t.pc];
                if (in.op == Op::consume || in.op == Op::match) {
                    list.threads.push_back(t);
                    break;
                }
                if (in.op == Op::jump) {
                    t.pc = in.x;
                } else if (in.op == Op::split) {
                    // The other branch waits on the stack while x is followed, so all that x leads
                    // to is listed before anything from y.
                    stack.push_back({in.y, t.caps});
                    t.pc = in.x;
                } else if (in.op == Op::group_open || in.op == Op::group_close) {
                    if constexpr (std::is_same_v<Caps, WithGroups>)
                        (in.op == Op::group_open ? t.caps.open : t.caps.close)[in.x] = c.count;
                    ++t.pc;
                } else {
                    // A failed test drops this thread; branches still on the stack go on.
                    if (!assertion_holds(in.op, c)) break;
                    ++t.pc;
                }
            }
        }
    }

    // Moves pos to the start (in the direction) of the first line, from pos on, that
    // holds the required literal; pos stays where it is when its own line holds it.
    // The last occurrence found is kept: until pos passes it, a start on its line may
    // still reach it, and the line is not searched again (a line of failed starts
    // would otherwise be searched once per start).
    FindResult skip_to_required(Cursor& pos) {
        if (required_found.line == pos.line &&
            (p.direction == 0 ? pos.offset <= required_found.offset : pos.offset >= required_found.offset))
            return FindResult::found;
        // The search runs on a copy, because a match may begin before the literal and pos must not
        // jump onto it.
        Cursor at = pos;
        FindResult r = find_literal(p.required, at, header, p.direction);
        if (r != FindResult::found) return r;
        required_found = at;
        if (at.line == pos.line) return r;
        if (p.direction == 0) {
            // The whole line is open to starts, so pos goes back to offset 0 and the count with
            // it: a literal at offset 12 with count 112 gives count 100.
            pos = {at.line, 0, at.count - at.offset};
        } else {
            int32_t end = at.line->used;
            // In reverse the line is entered at its end. With used 40 and the literal's end at
            // offset 15, count 200, pos gets count 175.
            pos = {at.line, end, at.count - (end - at.offset)};
        }
        return FindResult::found;
    }

    // Each turn handles one position: skip ahead if no thread is alive, add a new attempt, then
    // move the threads over one character. With anchored set, from is the one start tried. out is
    // written at each match reached, and a later write comes from a thread of higher priority.
    FindResult run(Cursor from, bool anchored, MatchSpan& out) {
        const int dir = p.direction;
        ThreadList<Caps> current, next;
        current.mark.assign(p.code.size(), 0);
        next.mark.assign(p.code.size(), 0);
        next.stamp = 2;
        Cursor pos = from;
        bool matched = false, first = true;
        long steps = 0;
        for (;;) {
            // With no attempt alive nothing depends on the positions between, so pos may jump.
            // While threads live it has to go one character at a time.
            if (current.threads.empty()) {
                if (matched || (anchored && !first)) break;
                current.reset();  // its marks were made at another position
                if (cursor_at_boundary(pos, header, dir)) break;
                if (!anchored) {
                    if (p.has_prefix) {
                        // Position tests may stand before the prefix, but they take no characters,
                        // so the match still starts exactly where the literal is found.
                        FindResult r = find_literal(p.prefix, pos, header, dir);
                        if (r != FindResult::found) return r;
                    } else if (p.has_required) {
                        FindResult r = skip_to_required(pos);
                        if (r != FindResult::found) return r;
                    } else if (p.line_starts_only && pos.offset != 0) {
                        // Passes the rest of the line and its line end, then loops so that the
                        // boundary is checked before the new line is used.
                        pos.count += pos.line->used - pos.offset + 1;
                        pos.line = pos.line->next;
                        pos.offset = 0;
                        continue;
                    }
                }
            }
            // The new start joins behind the threads already listed, so an earlier start wins over
            // a later one. After a match no new start is tried, since it could only lose.
            if (!matched && (first || !anchored) && !cursor_at_boundary(pos, header, dir)) {
                Caps caps{};
                caps.start = pos;
                add(current, 0, caps, pos);
            }
            first = false;
            Cursor after = pos;
            int ch = current.threads.empty() ? NO_CHAR : cursor_step(after, header, dir);
            if (current.threads.empty()) {
                // The position tests at pos refused every branch, so this start has failed; move
                // one character and try the next.
                if (anchored || cursor_step(pos, header, dir) == NO_CHAR) break;
                continue;
            }
            next.reset();
            for (const Thread<Caps>& t : current.threads) {
                const Instr& in = p.code[t.pc];
                if (in.op == Op::match) {
                    matched = true;
                    out.start = t.caps.start;
                    // Threads ahead of this one are already in next and may still replace the
                    // result with a longer match. For ab* on abbc the end is recorded after a,
                    // then after ab, then after abb, where c stops the last taker.
                    out.end = pos;
                    if constexpr (std::is_same_v<Caps, WithGroups>) {
                        out.open = t.caps.open;
                        out.close = t.caps.close;
                    }
                    break;  // lower-priority threads lose to this match
                }
                // The thread has taken ch, so the tests that follow must see the position after
                // it. At the boundary there is no character and a thread can only match.
                if (ch != NO_CHAR && in.has(ch)) add(next, t.pc + 1, t.caps, after);
            }
            std::swap(current, next);
            if (ch == NO_CHAR) {
                current.reset();
                if (!matched) break;
            } else {
                pos = after;
            }
            if (++steps % STEPS_PER_INTERRUPT_CHECK == 0 && keyboard_interrupted())
                return FindResult::interrupted;
        }
        return matched ? FindResult::found : FindResult::not_found;
    }
};

}  // namespace

Program build_program(const Pattern& elements, int direction, bool exact, const CaseFold& fold) {
    Program p;
    p.direction = direction;
    for (const PatternElement& e : elements) {
        int base = e.base();
        // Targets are absolute indexes, so at must be read before the element adds its
        // instructions.
        int at = static_cast<int>(p.code.size());
        switch (base) {
        case PAT_END: {
            Instr in;
            in.op = Op::match;
            p.code.push_back(in);
            break;
        }
        case PAT_SKIP_LITERAL:
        case PAT_LITERAL:
            // One instruction per character; a reverse array's text is already reversed, so this
            // is the order of travel.
            for (char c : e.text) p.code.push_back(consume_char(static_cast<unsigned char>(c), fold));
            break;
        case PAT_CHAR:
        case PAT_ANY:
        case PAT_CLASS:
        case PAT_NOT_CLASS: {
            Instr take = consume_element(e, exact, fold);
            Instr split;
            split.op = Op::split;
            if (e.kind & PAT_STAR) {
                // At 4 this gives split 5 or 7, the taker at 5, a jump back to 4 at 6, and the
                // next element at 7. x leads to the taker, which makes the closure greedy.
                split.x = at + 1;
                split.y = at + 3;
                Instr back;
                back.op = Op::jump;
                back.x = at;
                p.code.push_back(split);
                p.code.push_back(take);
                p.code.push_back(back);
            } else if (e.kind & PAT_PLUS) {
                // The taker comes first, so one character is required before the split can repeat
                // it or go on.
                split.x = at;
                split.y = at + 2;
                p.code.push_back(take);
                p.code.push_back(split);
            } else if (e.kind & PAT_OPTIONAL) {
                split.x = at + 1;
                split.y = at + 2;
                p.code.push_back(split);
                p.code.push_back(take);
            } else {
                p.code.push_back(take);
            }
            break;
        }
        default: {
            Instr in;
            in.x = e.value;
            switch (base) {
            case PAT_LINE_START: in.op = Op::line_start; break;
            case PAT_LINE_END: in.op = Op::line_end; break;
            case PAT_WORD_START: in.op = Op::word_start; break;
            case PAT_WORD_END: in.op = Op::word_end; break;
            case PAT_GROUP_OPEN:
                in.op = Op::group_open;
                p.group_count = std::max(p.group_count, e.value);
                break;
            default:
                // A reverse array meets the close before the open, yet each writes its own array,
                // so in reverse close[n] is recorded earlier in the travel than open[n].
                in.op = Op::group_close;
                break;
            }
            p.code.push_back(in);
            break;
        }
        }
        if (base == PAT_END) break;
    }
    // Where the matches can begin: after position tests, at a literal.
    size_t i = 0;
    while (i < elements.size() && zero_width(elements[i].kind)) ++i;
    std::string text;
    // Position tests before the literal are passed over: ^foo has the prefix foo. It is not a pure
    // literal, though, because the test must still be run.
    if (i < elements.size() && element_literal(elements[i], direction, text)) {
        p.has_prefix = true;
        p.prefix = make_literal_finder(text, fold);
        p.pure_literal = i == 0 && i + 1 < elements.size() && elements[i + 1].kind == PAT_END;
    }
    p.line_starts_only = direction == 0 && !elements.empty() && elements[0].kind == PAT_LINE_START;
    if (!p.has_prefix) {
        std::string required = required_literal(elements, direction, exact, fold);
        if (!required.empty()) {
            p.has_required = true;
            p.required = make_literal_finder(required, fold);
        }
    }
    return p;
}

FindResult find_match(const Program& p, Cursor from, const Line* header, MatchSpan& out) {
    if (p.pure_literal) {
        Cursor at = from;
        if (cursor_at_boundary(at, header, p.direction)) return FindResult::not_found;
        FindResult r = find_literal(p.prefix, at, header, p.direction);
        if (r != FindResult::found) return r;
        // Copied before the next call moves at from the start of the match to its end.
        out.start = at;
        literal_matches_at(p.prefix, at, header, p.direction);
        out.end = at;
        return FindResult::found;
    }
    Runner<NoGroups> finder{p, header, {}};
    FindResult r = finder.run(from, false, out);
    // Without groups open and close are left as the caller passed them.
    if (r != FindResult::found || p.group_count == 0) return r;
    // The groups of that match: the same program again, from its start only.
    Runner<WithGroups> grouper{p, header, {}};
    MatchSpan with_groups;
    // Same program, same start and same priorities, so this run follows the same match; just its
    // group counts are copied out.
    FindResult again = grouper.run(out.start, true, with_groups);
    if (again == FindResult::interrupted) return again;
    out.open = with_groups.open;
    out.close = with_groups.close;
    return FindResult::found;
}
