// tag-word, re-tag-word and back-from-tag-word: from a word to the line that
// defines it, and back again.
#include <algorithm>
#include <optional>
#include <string>

#include "services/editing/columns.h"
#include "commands/movement.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/extras/tag_commands.h"
#include "commands/extras/tags_file.h"
#include "services/files/buffer_naming.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/prompts/prompt.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr int WORD_REPLY_SIZE = static_cast<int>(TAG_WORD_MAX) + 1;
constexpr int MATCH_START_MARK = 10;  // the marks of the last match (the display shows it)
constexpr int MATCH_END_MARK = 11;

TagReturn current_place() {
    const Window* w = window_state.current_window;
    Buffer* b = text_state.current_buffer;
    return {b->name, b->file_name, line_number(b, w->dot_line), w->dot_offset};
}

// The line number and offset are kept within the text as it is now.
void move_dot_to(int32_t line, int32_t offset) {
    cmd_goto_line(TRUE, std::max(line, 1));
    Window* w = window_state.current_window;
    w->dot_offset = std::clamp<int32_t>(offset, 0, w->dot_line->used);
}

int go_back_to(const TagReturn& place) {
    Buffer* b = find_buffer(place.buffer_name, false, 0);
    if (b && b->file_name != place.file_name) b = nullptr;  // another buffer took the name
    if (!b && !place.file_name.empty()) b = find_file_buffer(place.file_name);
    int status = TRUE;
    if (b) {
        if (b != text_state.current_buffer) status = switch_to_buffer(b);
    } else if (!place.file_name.empty()) {
        status = visit_file(place.file_name);
    } else {
        write_message("[No buffer %s to return to]", place.buffer_name);
        return FALSE;
    }
    if (status != TRUE) return status;
    move_dot_to(place.line, place.offset);
    return TRUE;
}

// The word the dot is in or at the end of; empty when there is none.
std::string word_at_dot() {
    const Window* w = window_state.current_window;
    const Line* l = w->dot_line;
    if (l == w->buffer->header_line) return {};
    int32_t start = std::min<int32_t>(w->dot_offset, l->used), end = start;
    while (start > 0 && is_word_char(l->at(start - 1))) --start;
    while (end < l->used && is_word_char(l->at(end))) ++end;
    std::string word(l->view().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    if (word.size() > TAG_WORD_MAX) word.resize(TAG_WORD_MAX);
    return word;
}

// The pattern's text from line `from` on, where its anchors allow: at the start
// and the end of a line. Leaves dot at the start of the match.
int search_defining_line(size_t length, bool at_start, bool at_end, int32_t from) {
    cmd_goto_line(TRUE, from);
    Window* w = window_state.current_window;
    while (true) {
        int status = scan_for_match(search_state.plain_forward, FORWARD, false, 1);
        if (status != TRUE) return status;
        int32_t o = w->dot_offset;
        if ((!at_start || o == 0) && (!at_end || o + static_cast<int64_t>(length) == w->dot_line->used))
            return TRUE;
        if (!movement_forward_char()) return FALSE;
    }
}

// The first place in the line from `from` where word stands whole, else where it
// stands at all; none when it is not there.
std::optional<int32_t> word_in_line(const Line* l, int32_t from, std::string_view word) {
    std::string_view text = l->view();
    std::optional<int32_t> first;
    for (size_t at = text.find(word, static_cast<size_t>(from)); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        if (!first) first = static_cast<int32_t>(at);
        bool starts = at == 0 || !is_word_char(l->at(static_cast<int32_t>(at) - 1));
        size_t after = at + word.size();
        bool ends = after == text.size() || !is_word_char(l->at(static_cast<int32_t>(after)));
        if (starts && ends) return static_cast<int32_t>(at);
    }
    return first;
}

// Puts dot on the word in the entry's line of the current buffer: the pattern is
// searched with the search string (EXACT, not MAGIC), the line number goes straight
// there. FALSE when the line is not there.
int find_definition(const TagEntry& entry, std::string_view word) {
    Buffer* b = text_state.current_buffer;
    Window* w = window_state.current_window;
    int status;
    if (!entry.pattern.empty()) {
        std::string text = entry.pattern;
        bool at_end = entry.anchored_end;
        if (text.size() > static_cast<size_t>(PATTERN_MAX)) {
            text.resize(PATTERN_MAX);  // a cut pattern no longer reaches the line end
            at_end = false;
        }
        set_search_pattern(text);
        // The line number, where the entry has one, is where the line was: looked at
        // first, so of two equal lines the right one is found.
        int32_t hint = std::max(entry.line, 1);
        status = search_defining_line(text.size(), entry.anchored_start, at_end, hint);
        if (status == FALSE && hint > 1) status = search_defining_line(text.size(), entry.anchored_start, at_end, 1);
    } else if (entry.line > 0 && entry.line < line_number(b, b->header_line)) {
        status = cmd_goto_line(TRUE, entry.line);
    } else {
        status = FALSE;
    }
    if (status != TRUE) return status;
    // The word becomes the marked match, as a search for it would leave it; where the
    // line does not hold it, dot stays at the line's start (or the pattern's).
    if (std::optional<int32_t> at = word_in_line(w->dot_line, w->dot_offset, word)) {
        w->dot_offset = *at;
        w->mark_line[MATCH_START_MARK] = w->mark_line[MATCH_END_MARK] = w->dot_line;
        w->mark_offset[MATCH_START_MARK] = *at;
        w->mark_offset[MATCH_END_MARK] = *at + static_cast<int32_t>(word.size());
    }
    w->flags |= WIN_MOVED;
    return TRUE;
}

// Reads the next entry of the word from `from` and goes there; on failure dot goes
// back to `start`.
int goto_tag(std::string_view not_found_format, bool again, long from, const TagReturn& start) {
    TagFile& tags = *tag_state.last_file;
    const std::string word = tag_state.word;
    write_message("[Tagging '%s'...]", word);
    TagEntry entry;
    long next = -1;
    if (!tag_find_entry(tags, word, from, entry, next)) {
        write_message(not_found_format, word);
        return FALSE;
    }
    tag_state.resume = next;
    std::string target = tag_target_file(tags, entry);
    Buffer* here = text_state.current_buffer;
    bool same = !here->file_name.empty() && same_file(target, here->file_name);
    if (!same) {
        if (!find_file_buffer(target) && !file_exists(target)) {
            write_message("[Failed to tag '%s': no file %s]", word, target);
            return FALSE;
        }
        int status = visit_file(target);
        if (status != TRUE) return status;
    }
    Buffer* there = text_state.current_buffer;
    int modes = there->modes;
    if (same && !again) cmd_set_mark(FALSE, 1);
    there->modes = (modes | MD_EXACT) & ~MD_MAGIC;
    std::string saved_search = search_state.search;
    int status = find_definition(entry, word);
    there->modes = modes;
    set_search_pattern(saved_search);
    if (status != TRUE) {
        go_back_to(start);
        write_message("[Failed to tag '%s']", word);
        return status == ABORT ? ABORT : FALSE;
    }
    return TRUE;
}

void remember_return(const TagReturn& place) {
    auto& returns = tag_state.returns;
    if (returns.size() >= TAG_RETURNS_MAX) returns.erase(returns.begin());
    returns.push_back(place);
}

}  // namespace

int cmd_tag_word(int, int) {
    if (!text_state.current_buffer || !window_state.current_window) return FALSE;
    TagReturn start = current_place();
    int found = find_tag_file();
    if (found != TRUE) {
        // ABORT: a "tags" that is no regular file has been named already.
        if (found == FALSE) write_message("[Sorry, can't find any 'tags']");
        return FALSE;
    }
    std::string word = word_at_dot();
    if (word.empty() && prompt_string("Word to tag: ", word, WORD_REPLY_SIZE) != TRUE) return FALSE;
    TagFile& tags = *tag_state.current_tag_file;
    index_tag_file(tags);
    tag_state.word = word;
    tag_state.last_file = &tags;
    tag_state.last_tag_ok = false;
    long from = tag_search_start(tags, word);
    if (from < 0) {
        write_message("[No tag entry for '%s' found]", word);
        return FALSE;
    }
    remember_return(start);
    int status = goto_tag("[No tag entry for '%s' found]", false, from, start);
    if (status != TRUE) tag_state.returns.pop_back();
    tag_state.last_tag_ok = status == TRUE;
    return status;
}

int cmd_re_tag_word(int, int) {
    if (!tag_state.last_tag_ok || !tag_state.last_file) return FALSE;
    return goto_tag("[No additional tag entry for '%s' found]", true, tag_state.resume, current_place());
}

int cmd_back_from_tag_word(int, int) {
    if (tag_state.returns.empty()) return TRUE;
    TagReturn place = tag_state.returns.back();
    tag_state.returns.pop_back();
    return go_back_to(place);
}
