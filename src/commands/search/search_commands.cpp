// Reading a pattern, and the search and hunt commands.
#include <climits>
#include <optional>

#include "commands/movement.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "services/prompts/prompt.h"
#include "commands/search/search.h"
#include "text/buffer.h"

namespace {

// Asks for a pattern and moves dot to a match. The search commands store and compile the text
// through read_pattern and then go on as the hunt commands do, which reuse the pattern already
// set. CF_SEARCH links one command to the next, so that a repeated hunt can allow for dot sitting
// on the previous match.
bool magic_mode() {
    const Buffer* b = text_state.current_buffer;
    return b && (b->modes & MD_MAGIC);
}

// With $searchpnt asking a hunt to stop at the near end of matches, dot sits on the
// previous match after a search: one more match is needed to move on.
int repeat_count(int n) {
    if (!(core_state.last_flag & CF_SEARCH)) return n;
    if (n <= 2) return 2;
    // INT_MAX is kept as it is, since adding 1 would overflow.
    return n == INT_MAX ? n : n + 1;
}

int hunt(int direction, int n) {
    SearchState& s = search_state;
    const std::string& text = direction == FORWARD ? s.search : s.reverse_search;
    if (text.empty()) {
        write_message("No pattern set");
        return FALSE;
    }
    // read_pattern frees the compiled form when MAGIC is off, so it may have to be built here
    // after the mode is switched on.
    if (magic_mode() && s.magic_forward.empty() && compile_magic_pattern() != TRUE) return FALSE;
    bool at_end = direction == FORWARD;
    int near_end = direction == FORWARD ? 1 : 2;
    if (s.searchpnt == near_end) {
        at_end = !at_end;
        n = repeat_count(n);
    }
    int status = scan_for_match(active_pattern(direction), direction, at_end, n);
    if (status == FALSE) write_message("Not found ");
    core_state.this_flag |= CF_SEARCH;
    return status;
}

}  // namespace

int read_pattern(std::string_view prompt, std::string& pattern, bool is_search) {
    std::string reply;
    if (!macro_state.cmdline_active) show_search_prompt(prompt, pattern, prompt_state.sterm);
    int status = prompt_string_until(std::nullopt, reply, PATTERN_MAX + 1, prompt_state.sterm);
    if (status == ABORT) return ABORT;
    if (!reply.empty()) {
        // New text makes this a fresh search, so repeat_count must not ask for an extra match. An
        // empty reply keeps the old pattern and the flag.
        core_state.last_flag &= ~CF_SEARCH;
        pattern = reply;
        if (is_search) build_skip_tables();
        status = TRUE;
    } else {
        status = pattern.empty() ? FALSE : TRUE;
    }
    if (status != TRUE) return status;
    if (!magic_mode()) {
        free_magic_pattern();
        discard_replacement();
        return TRUE;
    }
    return is_search ? compile_magic_pattern() : compile_replacement();
}

int cmd_hunt_forward(int f, int n) {
    // A count of -3 becomes a backward hunt for 3. The negated count must not be negative, or the
    // two commands would keep calling each other.
    if (n < 0) return cmd_hunt_backward(f, negate_count(n));
    return hunt(FORWARD, n);
}

int cmd_hunt_backward(int f, int n) {
    if (n < 0) return cmd_hunt_forward(f, negate_count(n));
    return hunt(REVERSE, n);
}

int cmd_search_forward(int f, int n) {
    if (n < 0) return cmd_search_reverse(f, negate_count(n));
    int status = read_pattern("Search ", search_state.search, true);
    if (status != TRUE) return status;
    return cmd_hunt_forward(f, n);
}

int cmd_search_reverse(int f, int n) {
    if (n < 0) return cmd_search_forward(f, negate_count(n));
    int status = read_pattern("Reverse search ", search_state.search, true);
    if (status != TRUE) return status;
    return cmd_hunt_backward(f, n);
}
