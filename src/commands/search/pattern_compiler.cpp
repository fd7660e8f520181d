// The MAGIC pattern compiler: pattern text to an element array in matching order,
// and the reverse array the reverse scans match with.
#include <algorithm>

#include "ground/message.h"
#include "commands/search/search.h"

namespace {

// Compiles pattern text into an element array and derives the reverse array from it.
// compile_pattern_text drives Compiler::step, which reads one construct at a time, adds elements
// to out and stops at the first error; an empty array is the sign of failure.
// compile_magic_pattern does this for the search text in the shared search_state, builds the
// reverse, marks leading literals for skipping and stores both. A failed compile clears the stored
// patterns and writes a message.
bool closable_kind(int kind) { return kind >= PAT_CHAR && kind <= PAT_NOT_CLASS; }

struct Compiler {
    std::string_view text;
    size_t i = 0;
    Pattern out;
    int group_count = 0;
    // Numbers of the groups still open, the innermost last.
    std::vector<int> open_groups;
    bool magical = false;
    // True when the element just added may take a closure; step also checks that element's kind.
    bool closable = false;
    std::string error;

    bool at_end() const { return i >= text.size(); }
    char peek(size_t ahead = 0) const { return i + ahead < text.size() ? text[i + ahead] : '\0'; }
    bool backslash_special() const {
        // A backslash that ends the text is not special and falls to take_literal as itself.
        if (peek() != '\\' || i + 1 >= text.size()) return false;
        char c = text[i + 1];
        return c == '(' || c == ')' || c == '<' || c == '>';
    }

    // One literal character at i (an escape takes the next one); i moves past it.
    char take_literal() {
        char c = text[i];
        if (c == '\\') {
            // An escape makes the pattern magical even when the character it takes is a plain one.
            magical = true;
            if (i + 1 < text.size()) {
                i += 2;
                return text[i - 1];
            }
        }
        ++i;
        return c;
    }

    void literal_run() {
        std::string run;
        std::vector<size_t> starts;  // where each character of the run was read
        // The first character is taken unconditionally. Callers come here when it has no special
        // meaning in its place, such as a leading star or a ^ after other elements, and taking it
        // guarantees progress.
        starts.push_back(i);
        run += take_literal();
        while (!at_end()) {
            char c = text[i];
            if (c == '.' || c == '[' || c == '^' || c == '$') break;
            if (c == '*' || c == '+' || c == '?') {
                // The closure takes the last character alone.
                if (run.size() > 1) {
                    // For ab* the run is ab when the star is met. i goes back to the b and a is
                    // stored alone; the next step reads b as a run of one, which the star can then
                    // close. The start is remembered because an escaped character is two bytes
                    // long.
                    i = starts.back();
                    run.pop_back();
                }
                break;
            }
            if (backslash_special()) break;
            starts.push_back(i);
            run += take_literal();
        }
        PatternElement e;
        if (run.size() == 1) {
            e.kind = PAT_CHAR;
            e.value = static_cast<unsigned char>(run[0]);
        } else {
            e.kind = PAT_LITERAL;
            e.text = std::move(run);
        }
        out.push_back(std::move(e));
        closable = true;
    }

    bool character_class() {
        PatternElement e;
        e.kind = PAT_CLASS;
        ++i;
        if (peek() == '^' && !at_end()) {
            e.kind = PAT_NOT_CLASS;
            ++i;
        }
        // A ] right after the opening is an error, not a member; it can be included by escaping
        // it.
        if (!at_end() && text[i] == ']') {
            error = "No characters in character class";
            return false;
        }
        int previous = -1;  // the character added last, -1 before the first
        for (;;) {
            if (at_end()) {
                error = "Character class not ended";
                return false;
            }
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == ']') {
                ++i;
                break;
            }
            if (c == '\\') {
                if (i + 1 >= text.size()) {
                    error = "Character class not ended";
                    return false;
                }
                c = static_cast<unsigned char>(text[i + 1]);
                // A range needs a member before the dash and an end not below it; otherwise the
                // dash is a plain member, so [z-a] holds z, - and a.
                i += 2;
            } else if (c == '-' && previous >= 0 && previous != '[' && i + 1 < text.size() &&
                       text[i + 1] != ']' &&
                       static_cast<unsigned char>(text[i + 1]) >= previous) {
                int last = static_cast<unsigned char>(text[i + 1]);
                // The start is in the set already, so [a-f] adds b to f here. k is an int, so a
                // range up to 255 still ends.
                for (int k = previous + 1; k <= last; ++k) class_add(e.bits, k);
                // The end can begin another range: [a-f-k] goes on from f to k.
                previous = last;
                i += 2;
                continue;
            } else {
                ++i;
            }
            class_add(e.bits, c);
            previous = c;
        }
        out.push_back(std::move(e));
        closable = true;
        magical = true;
        return true;
    }

    // Leaves closable to the caller, since the dot may be closed and the position tests and groups
    // may not.
    void simple(uint16_t kind, int value = 0) {
        PatternElement e;
        e.kind = kind;
        e.value = value;
        out.push_back(std::move(e));
        magical = true;
    }

    bool step() {
        char c = text[i];
        // Special only before any element; after a group opening, too, ^ is a literal.
        if (c == '^' && out.empty()) {
            simple(PAT_LINE_START);
            ++i;
            closable = false;
        } else if (c == '$' && i + 1 == text.size()) {
            simple(PAT_LINE_END);
            ++i;
            closable = false;
        } else if (c == '.') {
            simple(PAT_ANY);
            ++i;
            closable = true;
        } else if (c == '[') {
            return character_class();
        } else if ((c == '*' || c == '+' || c == '?') && closable && closable_kind(out.back().base())) {
            // The closure is a bit on the element already stored. Clearing closable makes a second
            // star literal, so a** is a closed a followed by a plain star.
            out.back().kind |= c == '*' ? PAT_STAR : c == '+' ? PAT_PLUS : PAT_OPTIONAL;
            magical = true;
            closable = false;
            ++i;
        } else if (backslash_special()) {
            char what = text[i + 1];
            if (what == '(') {
                if (group_count == MAX_GROUPS) {
                    error = "Too many groups";
                    return false;
                }
                // Groups are numbered in the order they open, from 1.
                open_groups.push_back(++group_count);
                simple(PAT_GROUP_OPEN, group_count);
            } else if (what == ')') {
                if (open_groups.empty()) {
                    // No group to close: a literal ")".
                    literal_run();
                    return true;
                }
                // Closes the innermost open group: \(a\(b\)\) closes 2 and then 1.
                simple(PAT_GROUP_CLOSE, open_groups.back());
                open_groups.pop_back();
            } else {
                simple(what == '<' ? PAT_WORD_START : PAT_WORD_END);
            }
            i += 2;
            // A star after a group bracket is therefore read as a literal.
            closable = false;
        } else {
            literal_run();
        }
        return true;
    }
};

}  // namespace

Pattern compile_pattern_text(std::string_view text, int& group_count, bool& magical,
                             std::string& error) {
    Compiler c;
    c.text = text;
    error.clear();
    while (!c.at_end())
        if (!c.step()) break;
    // An earlier error is kept, since it stopped the reading before later groups could be closed.
    if (c.error.empty() && !c.open_groups.empty()) c.error = "Group not ended";
    group_count = c.error.empty() ? c.group_count : 0;
    magical = c.error.empty() && c.magical;
    if (!c.error.empty()) {
        error = c.error;
        return {};
    }
    // Even an empty text yields this one element, so an empty result can stand for an error alone.
    c.out.push_back(PatternElement{});
    // The explicit move is needed because a member of a local is not moved from by itself on
    // return.
    return std::move(c.out);
}

Pattern reverse_pattern(const Pattern& forward) {
    Pattern reverse;
    if (forward.empty()) return reverse;
    // The last element must be the PAT_END, which is left out here and added again at the end.
    // Closure bits travel with their elements, and group opens and closes keep their kinds.
    reverse.assign(forward.rbegin() + 1, forward.rend());  // without the PAT_END
    for (PatternElement& e : reverse)
        if (e.base() == PAT_LITERAL || e.base() == PAT_SKIP_LITERAL) std::reverse(e.text.begin(), e.text.end());
    reverse.push_back(PatternElement{});
    return reverse;
}

// Resets the patterns together with the results tied to them, so no group text or match outlives
// its pattern.
void free_magic_pattern() {
    SearchState& s = search_state;
    s.magic_forward.clear();
    s.magic_reverse.clear();
    s.magical = false;
    s.group_count = 0;
    s.groups = {};
    s.match.clear();
    for (std::string& g : s.group_text) g.clear();
    ++s.generation;
}

int compile_magic_pattern() {
    SearchState& s = search_state;
    if (s.magical) free_magic_pattern();
    int groups = 0;
    bool magical = false;
    std::string error;
    Pattern forward = compile_pattern_text(s.search, groups, magical, error);
    if (forward.empty()) {
        free_magic_pattern();
        // Messages of the class errors are errors for macros; the group ones are not.
        if (error.find("class") != std::string::npos) write_message("%%%s", error);
        else write_message("%s", error);
        return FALSE;
    }
    Pattern reverse = reverse_pattern(forward);
    // A first plain literal is found by skipping.
    for (Pattern* p : {&forward, &reverse})
        if (p->front().kind == PAT_LITERAL) p->front().kind = PAT_SKIP_LITERAL;
    s.magic_forward = std::move(forward);
    s.magic_reverse = std::move(reverse);
    s.group_count = groups;
    s.magical = magical;
    ++s.generation;
    return TRUE;
}
