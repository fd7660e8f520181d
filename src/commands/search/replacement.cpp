// The replacement pattern: in MAGIC mode "&" stands for the whole match and "\1" to
// "\9" for the groups; replace_at_dot deletes one match and inserts its replacement.
#include "ground/message.h"
#include "display/window.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

void emit_literal(Pattern& out, std::string& pending) {
    if (pending.empty()) return;
    PatternElement e;
    e.kind = PAT_LITERAL;
    e.text = std::move(pending);
    pending.clear();
    out.push_back(std::move(e));
}

void emit(Pattern& out, uint16_t kind, int value = 0) {
    PatternElement e;
    e.kind = kind;
    e.value = value;
    out.push_back(std::move(e));
}

}  // namespace

int compile_replacement() {
    SearchState& s = search_state;
    s.replace_magical = false;
    Pattern out;
    std::string pending;
    const std::string& r = s.replace;
    for (size_t i = 0; i < r.size(); ++i) {
        char c = r[i];
        if (c == '&') {
            emit_literal(out, pending);
            emit(out, PAT_MATCH_TEXT);
            s.replace_magical = true;
        } else if (c == '\\' && i + 1 < r.size() && r[i + 1] >= '1' && r[i + 1] <= '9') {
            emit_literal(out, pending);
            emit(out, PAT_GROUP_TEXT, r[i + 1] - '0');
            ++i;
            s.replace_magical = true;
        } else if (c == '\\') {
            // The escaped character (or a final backslash itself) ends a literal.
            if (i + 1 < r.size()) ++i;
            pending += r[i];
            emit_literal(out, pending);
            s.replace_magical = true;
        } else {
            pending += c;
        }
    }
    if (s.replace_magical) emit_literal(out, pending);
    out.push_back(PatternElement{});
    s.replace_elements = std::move(out);
    return TRUE;
}

void discard_replacement() {
    SearchState& s = search_state;
    s.replace_elements.clear();
    s.replace_magical = false;
    s.undo_text.clear();
}

bool span_takes_last_line_end(int64_t length) {
    const Window* w = window_state.current_window;
    const Line* header = w->buffer->header_line;
    const Line* line = w->dot_line;
    int64_t rest = length - (line == header ? 0 : line->used - w->dot_offset);
    while (line != header && rest > 0) {
        if (line->next == header) return true;
        rest -= line->next->used + 1;
        line = line->next;
    }
    return false;
}

int replace_at_dot(int64_t length, std::string_view text, bool use_elements) {
    SearchState& s = search_state;
    s.inserted_length = 0;
    bool kept_end = false;
    if (length > 0) {
        // The line end after the last line goes only with an empty last line; a
        // non-empty one keeps it, and it then stands for the replacement's last line end.
        bool takes_end = span_takes_last_line_end(length);
        long first = static_cast<long>(takes_end ? length - 1 : length);
        int status = first > 0 ? delete_chars(first, false) : TRUE;
        if (status == TRUE && takes_end) {
            const Line* l = window_state.current_window->dot_line;
            kept_end = l->used > 0;
            if (!kept_end) status = delete_chars(1, false);
        }
        if (status != TRUE) {
            write_message("%%ERROR while deleting");
            return status;
        }
    }
    const Buffer* b = text_state.current_buffer;
    std::string built;  // the match texts may change as text is inserted: copied first
    if (use_elements && b && (b->modes & MD_MAGIC)) {
        for (const PatternElement& e : s.replace_elements) {
            if (e.kind == PAT_END) break;
            if (e.kind == PAT_LITERAL) built += e.text;
            else if (e.kind == PAT_MATCH_TEXT) built += s.match;
            else if (e.kind == PAT_GROUP_TEXT && e.value >= 1 && e.value <= MAX_GROUPS) built += s.group_text[e.value];
        }
        text = built;
    }
    if (kept_end && !text.empty() && text.back() == LINE_END_CHAR) text.remove_suffix(1);
    int status = insert_string(text);
    s.inserted_length = static_cast<int64_t>(text.size());
    return status;
}
