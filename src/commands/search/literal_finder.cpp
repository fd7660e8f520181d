// The literal finder. Most of a scan is spent here, so a line is searched with
// 16-byte compares of the text's first and last bytes before anything is verified.
#include "commands/search/literal_finder.h"

#include <cstring>

#include "services/core/key_input.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Looks for one literal text from a cursor, forward or backward, comparing bytes through a case
// fold table. make_literal_finder prepares the folded text and the filter bytes once; find_literal
// then picks a forward line search, a backward line search, or a try at every position when the
// text holds a 13. The line searches write the caller's cursor only on a match, while the position
// search moves it as it goes. Long scans poll the keyboard, and an empty text is found at once
// where the cursor stands.
constexpr int LINES_PER_INTERRUPT_CHECK = 1 << 16;

// The bytes whose fold equals c's, when there are at most two of them.
bool case_forms(const CaseFold& f, unsigned char c, unsigned char out[2]) {
    // c itself is among the bytes counted. With a fold that joins just A and a, either one gives
    // out = {65, 97}; a third byte with the same fold returns false, since the filter has two
    // compares for each end.
    int found = 0;
    for (int d = 0; d < 256; ++d) {
        if (f.fold[d] != f.fold[c]) continue;
        if (found == 2) return false;
        out[found++] = static_cast<unsigned char>(d);
    }
    if (found == 1) out[1] = out[0];
    return true;
}

// Reads k bytes from t without a bounds check, so callers pass starts that leave the whole text
// inside the line.
bool verify(const LiteralFinder& f, const unsigned char* t) {
    const size_t k = f.folded.size();
    for (size_t i = 0; i < k; ++i)
        if (f.fold.fold[t[i]] != static_cast<unsigned char>(f.folded[i])) return false;
    return true;
}

// First p in [from, used - k] where the text starts, or -1.
int32_t find_in_line(const LiteralFinder& f, const unsigned char* t, int32_t from, int32_t used) {
    const int32_t k = static_cast<int32_t>(f.folded.size());
    // Negative when the line is shorter than the text; the test below then returns before a byte
    // is read.
    const int32_t last_start = used - k;
    int32_t p = from;
    if (p > last_start) return -1;
#if defined(__SSE2__)
    if (f.vector_filter) {
        const __m128i fa = _mm_set1_epi8(static_cast<char>(f.first[0]));
        const __m128i fb = _mm_set1_epi8(static_cast<char>(f.first[1]));
        const __m128i la = _mm_set1_epi8(static_cast<char>(f.last[0]));
        const __m128i lb = _mm_set1_epi8(static_cast<char>(f.last[1]));
        auto block = [&](int32_t at) {
            __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
            __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + k - 1));
            __m128i m = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(head, fa), _mm_cmpeq_epi8(head, fb)),
                                      _mm_or_si128(_mm_cmpeq_epi8(tail, la), _mm_cmpeq_epi8(tail, lb)));
            return static_cast<unsigned>(_mm_movemask_epi8(m));
        };
        // This bound keeps both loads inside the line: the tail load ends at p + 15 + k - 1, which
        // is at most used - 1.
        for (; p + 15 <= last_start; p += 16) {
            // Each set bit is a candidate start. The lowest is tried first and then cleared, so
            // the first one to verify is the leftmost match.
            for (unsigned bits = block(p); bits; bits &= bits - 1) {
                int j = __builtin_ctz(bits);
                if (verify(f, t + p + j)) return p + j;
            }
        }
        // The rest as one more block ending at the last start; its first starts were
        // looked at already.
        if (p <= last_start && last_start >= 15) {
            int32_t at = last_start - 15;
            // With used 40, k 5 and from 0, last_start is 35 and the loop above stops at p = 32.
            // This block begins at 20, and the mask drops its low 12 bits, leaving starts 32 to
            // 35.
            unsigned bits = block(at) & (~0u << (p - at));
            for (; bits; bits &= bits - 1) {
                int j = __builtin_ctz(bits);
                if (verify(f, t + at + j)) return at + j;
            }
            return -1;
        }
    }
#endif
    const unsigned char f0 = static_cast<unsigned char>(f.folded[0]);
    const unsigned char fl = static_cast<unsigned char>(f.folded[k - 1]);
    for (; p <= last_start; ++p)
        if (f.fold.fold[t[p]] == f0 && f.fold.fold[t[p + k - 1]] == fl && verify(f, t + p)) return p;
    return -1;
}

// Last p in [0, limit] where the text starts, or -1.
int32_t find_in_line_backward(const LiteralFinder& f, const unsigned char* t, int32_t limit) {
    // The caller passes offset - k as limit, so a match ends at or before the cursor; a negative
    // limit gives -1.
    const int32_t k = static_cast<int32_t>(f.folded.size());
    const unsigned char fl = static_cast<unsigned char>(f.folded[k - 1]);
    for (int32_t p = limit; p >= 0; --p)
        if (f.fold.fold[t[p + k - 1]] == fl && verify(f, t + p)) return p;
    return -1;
}

const unsigned char* bytes(const Line* l) { return reinterpret_cast<const unsigned char*>(l->text()); }

FindResult find_forward(const LiteralFinder& f, Cursor& at, const Line* header) {
    Line* line = at.line;
    int32_t offset = at.offset;
    int64_t count = at.count;
    int lines = 0;
    while (line != header) {
        int32_t p = find_in_line(f, bytes(line), offset, line->used);
        if (p >= 0) {
            at = Cursor{line, p, count + (p - offset)};
            return FindResult::found;
        }
        // The extra 1 is the line end: leaving a line of 10 from offset 4 adds 7.
        count += line->used - offset + 1;
        line = line->next;
        offset = 0;
        if (++lines == LINES_PER_INTERRUPT_CHECK) {
            lines = 0;
            if (keyboard_interrupted()) return FindResult::interrupted;
        }
    }
    return FindResult::not_found;
}

FindResult find_backward(const LiteralFinder& f, Cursor& at, const Line* header) {
    const int32_t k = static_cast<int32_t>(f.folded.size());
    Line* line = at.line;
    int32_t offset = at.offset;
    int64_t count = at.count;
    int lines = 0;
    for (;;) {
        if (line != header) {
            int32_t p = find_in_line_backward(f, bytes(line), offset - k);
            if (p >= 0) {
                // Backward the cursor lands on the end of the text. From offset 10 with k 3 the
                // limit is 7; a text at 4 gives offset 7 and adds 3 to the count.
                at = Cursor{line, p + k, count + (offset - (p + k))};
                return FindResult::found;
            }
        }
        if (line->prev == header) return FindResult::not_found;
        count += offset + 1;
        line = line->prev;
        offset = line->used;
        if (++lines == LINES_PER_INTERRUPT_CHECK) {
            lines = 0;
            if (keyboard_interrupted()) return FindResult::interrupted;
        }
    }
}

// Texts holding a line end: tried at every position.
FindResult find_spanning(const LiteralFinder& f, Cursor& at, const Line* header, int direction) {
    long steps = 0;
    while (!cursor_at_boundary(at, header, direction)) {
        // The try runs on a copy because a match moves its cursor past the text, while at must
        // stay on the attempt start.
        Cursor probe = at;
        if (literal_matches_at(f, probe, header, direction)) return FindResult::found;
        cursor_step(at, header, direction);
        if (++steps % (1L << 20) == 0 && keyboard_interrupted()) return FindResult::interrupted;
    }
    return FindResult::not_found;
}

}  // namespace

LiteralFinder make_literal_finder(std::string_view text, const CaseFold& fold) {
    LiteralFinder f;
    f.text = std::string(text);
    f.fold = fold;
    f.folded.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        f.folded[i] = static_cast<char>(fold.fold[static_cast<unsigned char>(text[i])]);
    f.spans_lines = text.find('\r') != std::string_view::npos;
    if (!text.empty())
        f.vector_filter = case_forms(fold, static_cast<unsigned char>(text.front()), f.first) &&
                          case_forms(fold, static_cast<unsigned char>(text.back()), f.last);
    return f;
}

// Steps through the cursor, so it can cross line ends. In reverse the characters arrive last
// first, hence the index k - 1 - i: for k 3 it checks 2, 1, 0. On failure at keeps its place.
bool literal_matches_at(const LiteralFinder& f, Cursor& at, const Line* header, int direction) {
    Cursor c = at;
    const size_t k = f.folded.size();
    for (size_t i = 0; i < k; ++i) {
        int ch = cursor_step(c, header, direction);
        size_t index = direction == 0 ? i : k - 1 - i;
        if (ch == NO_CHAR || f.fold.fold[ch] != static_cast<unsigned char>(f.folded[index])) return false;
    }
    at = c;
    return true;
}

FindResult find_literal(const LiteralFinder& f, Cursor& at, const Line* header, int direction) {
    if (f.folded.empty()) return FindResult::found;
    if (f.spans_lines) return find_spanning(f, at, header, direction);
    return direction == 0 ? find_forward(f, at, header) : find_backward(f, at, header);
}
