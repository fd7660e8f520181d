// Search and replace: the one search pattern of the editor, its plain and MAGIC forms,
// the scanner, the last match and its groups, and the search and replace commands.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ground/status.h"
#include "commands/search/pattern.h"

struct Line;

constexpr int FORWARD = 0;
constexpr int REVERSE = 1;

struct GroupSpan {
    Line* line = nullptr;  // text-order start of the group's text in the last match
    int32_t offset = 0;
    int64_t length = 0;
};

struct SearchState {
    std::string search;          // $search
    std::string reverse_search;  // search reversed
    int searchpnt = 0;           // $searchpnt: 1 forward hunts stop at the start, 2 reverse at the end
    Pattern plain_forward;       // the search text as one skip literal, then PAT_END
    Pattern plain_reverse;
    Pattern magic_forward;       // compiled MAGIC pattern; empty: none compiled
    Pattern magic_reverse;
    bool magical = false;        // the compiled pattern uses more than literal text
    int group_count = 0;
    uint64_t generation = 0;     // changes with every pattern array (the scanner caches programs)
    // The last match.
    Line* match_line = nullptr;  // text-order start
    int32_t match_offset = 0;
    int64_t match_length = 0;
    std::array<GroupSpan, MAX_GROUPS + 1> groups{};      // 1 to 9
    std::string match;                                   // $match, line ends as 13
    std::array<std::string, MAX_GROUPS + 1> group_text;  // 0 is the whole match
    // Replace.
    std::string replace;         // $replace
    Pattern replace_elements;    // compiled replacement (used only when replace_magical)
    bool replace_magical = false;
    int64_t inserted_length = 0;
    std::string undo_text;       // what the last query-replace replacement removed
};
extern SearchState& search_state;  // in the editor record (top/editor_record.h)

// Accessors for the variables and functions of the macro language.
const std::string& search_pattern();                 // $search
void set_search_pattern(std::string_view text);      // setting $search
int search_point();                                  // $searchpnt
void set_search_point(int value);                    // other values store 0
const std::string& search_match();                   // $match
// Group n's text in the last match (0: the whole match, empty for a group that matched
// nothing); none for n outside 0 to 9 (&group gives "ERROR" then).
std::optional<std::string_view> search_match_group(int n);
int search_group_count();
const std::string& replace_pattern();                // $replace
void set_replace_pattern(std::string_view text);     // setting $replace
// &sindex: 1-based index of the first occurrence of pattern in text under the case
// rule, 0 when none; an empty pattern gives 1 in a non-empty text.
int search_text_index(std::string_view text, std::string_view pattern);

// Resets the search state of a fresh editor (the plain patterns empty, nothing compiled).
void search_reset();

// The case rule of the current buffer (EXACT mode: bytes must be equal).
bool chars_equal(int a, int b);
void build_skip_tables();
// Compiles search into magic_forward and magic_reverse; FALSE after its message.
int compile_magic_pattern();
void free_magic_pattern();
// Compiles a pattern text into forward elements (no state touched); on failure the
// message (without the leading "%") is in error and the result is empty.
Pattern compile_pattern_text(std::string_view text, int& group_count, bool& magical,
                             std::string& error);
Pattern reverse_pattern(const Pattern& forward);

// TRUE found (n times), FALSE not found, ABORT when the abort key stopped it or the
// match could not be saved.
int scan_for_match(const Pattern& pattern, int direction, bool at_end, int n);
// The pattern the hunts use in the current buffer for a direction.
const Pattern& active_pattern(int direction);

int read_pattern(std::string_view prompt, std::string& pattern, bool is_search);

int compile_replacement();
void discard_replacement();
// Whether `length` characters from dot take the line end after the buffer's last line.
bool span_takes_last_line_end(int64_t length);
int replace_at_dot(int64_t length, std::string_view text, bool use_elements);

int cmd_search_forward(int f, int n);
int cmd_search_reverse(int f, int n);
int cmd_hunt_forward(int f, int n);
int cmd_hunt_backward(int f, int n);
int cmd_replace_string(int f, int n);
int cmd_query_replace_string(int f, int n);
int cmd_incremental_search(int f, int n);
int cmd_reverse_incremental_search(int f, int n);
