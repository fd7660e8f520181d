// Fuzz target: the MAGIC pattern compiler, the matcher and the replacement.
//
// Input: byte 0 chooses EXACT mode (bit 0), MAGIC mode (bit 1) and whether each match
// is replaced (bit 2); then the pattern, a NUL, the replacement, a NUL and the text
// (LF ends a line; a line end in a pattern is CR, as typed).
// Checked: a failed compile says why; every match lies in the buffer and $match is its
// text; repeated hunts move on in both directions (an empty match at the end of the
// previous one is found once, never twice); replacing every match and one undo
// give the text back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/editing_commands.h"
#include "display/window.h"
#include "fuzz/fuzz_support.h"
#include "commands/search/search.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

constexpr size_t PIECE_MAX = 300;  // pattern and replacement (longer ones are cut)
constexpr size_t TEXT_MAX = 4096;
constexpr int HUNTS = 64;

// (line number, offset) of a position, the header line counting as the line after the
// last; -1 when the line is not in the buffer.
std::pair<long, int32_t> place(const Buffer* b, const Line* line, int32_t offset) {
    long n = 0;
    for (const Line* l = b->header_line->next;; l = l->next, ++n) {
        if (l == line) {
            if (offset < 0 || offset > l->used) std::abort();
            return {n, offset};
        }
        if (l == b->header_line) return {-1, 0};
    }
}

// The buffer's bytes from a position, line ends as CR, as $match gives them.
std::string text_at(const Buffer* b, const Line* line, int32_t offset, int64_t length) {
    std::string out;
    while (static_cast<int64_t>(out.size()) < length) {
        if (line == b->header_line) std::abort();  // the match runs past the end
        std::string_view rest = line->view().substr(static_cast<size_t>(offset));
        size_t take = std::min<size_t>(rest.size(), static_cast<size_t>(length) - out.size());
        out += rest.substr(0, take);
        if (static_cast<int64_t>(out.size()) < length) {
            out += '\r';
            line = line->next;
            offset = 0;
        }
    }
    return out;
}

void check_match() {
    const SearchState& s = search_state;
    const Buffer* b = text_state.current_buffer;
    if (place(b, s.match_line, s.match_offset).first < 0) std::abort();
    std::string text = text_at(b, s.match_line, s.match_offset, s.match_length);
    // $match is cut to its limit when long; what it holds must be the match's start.
    if (s.match.size() > text.size() || text.compare(0, s.match.size(), s.match) != 0) std::abort();
}

// Hunts n times in one direction from where dot is; positions must move on.
void hunt_all(int direction) {
    const Buffer* b = text_state.current_buffer;
    const Window* w = window_state.current_window;
    auto last = place(b, w->dot_line, w->dot_offset);
    int same = 0;
    for (int i = 0; i < HUNTS; ++i) {
        int status = scan_for_match(active_pattern(direction), direction, direction == FORWARD, 1);
        if (status != TRUE) break;
        check_match();
        auto now = place(b, w->dot_line, w->dot_offset);
        if (now.first < 0) std::abort();
        bool backwards = direction == FORWARD ? now < last : now > last;
        if (backwards) std::abort();
        same = now == last ? same + 1 : 0;
        if (same > 1) std::abort();  // stuck on one place
        last = now;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_editor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_no_keys();
    int flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t end = rest.find('\0');
    if (end == std::string_view::npos || end > PIECE_MAX) return 0;
    std::string pattern(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    end = rest.find('\0');
    if (end == std::string_view::npos || end > PIECE_MAX) return 0;
    std::string replacement(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    if (rest.size() > TEXT_MAX) return 0;
    std::string text(rest);
    if (!text.empty() && text.back() != '\n') text += '\n';

    set_current_text(text);
    Buffer* b = text_state.current_buffer;
    Window* w = window_state.current_window;
    discard_undo(b);
    b->modes &= ~(MD_EXACT | MD_MAGIC | MD_VIEW);
    if (flags & 1) b->modes |= MD_EXACT;
    if (flags & 2) b->modes |= MD_MAGIC;

    // The compiler alone: no elements means it said why.
    int groups = 0;
    bool magical = false;
    std::string error;
    Pattern compiled = compile_pattern_text(pattern, groups, magical, error);
    if (compiled.empty() != !error.empty()) std::abort();

    set_search_pattern(pattern);
    if ((b->modes & MD_MAGIC) && compile_magic_pattern() != TRUE) return 0;
    if (search_pattern().empty()) return 0;

    w->dot_line = b->header_line->next;
    w->dot_offset = 0;
    hunt_all(FORWARD);
    w->dot_line = b->header_line;
    w->dot_offset = 0;
    hunt_all(REVERSE);

    if (flags & 4) {
        set_replace_pattern(replacement);
        if (compile_replacement() != TRUE) return 0;
        w->dot_line = b->header_line->next;
        w->dot_offset = 0;
        record_undo(UNDO_CMND, 0, nullptr);
        for (int i = 0; i < HUNTS; ++i) {
            if (scan_for_match(active_pattern(FORWARD), FORWARD, false, 1) != TRUE) break;
            check_match();
            int64_t length = search_state.match_length;
            if (replace_at_dot(length, search_state.replace, search_state.replace_magical) != TRUE) std::abort();
            if (length == 0) break;  // as replace-string stops
        }
        if (cmd_undo(FALSE, 1) != TRUE && b->undo_list) std::abort();
        if (current_text() != text) std::abort();
    }
    return 0;
}
