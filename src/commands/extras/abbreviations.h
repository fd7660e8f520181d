// Abbreviations: one sorted list for the whole editor, the word being typed, and
// its replacement by an expansion as the word ends (in ABBREV-mode buffers).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t ABBREV_NAME_MAX = 32;     // characters of a name; longer ones are cut
constexpr size_t ABBREV_VALUE_MAX = 127;   // characters of a value typed at the prompt
constexpr size_t PENDING_WORD_MAX = 127;   // characters of the word being typed

struct AbbrevEntry {
    std::string name;   // at most ABBREV_NAME_MAX characters, unique in the list
    std::string value;  // the expansion, any length; a carriage return is a line break
};

struct AbbrevState {
    std::vector<AbbrevEntry> list;  // abbrev_list: ascending byte order of name
    std::string pending_word;       // word characters typed since the last expansion attempt
    bool abbell = false;            // $abbell: ring the bell after an expansion
    bool abcap = false;             // $abcap: stored only, nothing reads it
    bool abquick = false;           // $abquick: expand as soon as the typed word names one
};
extern AbbrevState& abbrev_state;  // in the editor record (top/editor_record.h)

// A fresh list and settings, and &abbrev wired to the list.
void abbrev_init();
// TRUE; FALSE after "%Out of memory" (an old entry of that name is gone then).
int abbrev_add(std::string_view name, std::string_view value);
// The expansion of exactly that name (bytes compared, so case counts), or none.
std::optional<std::string> abbrev_lookup(std::string_view name);
// TRUE when an entry was removed.
int abbrev_delete(std::string_view name);
int abbrev_clear();

// The editor loop's calls. Before every bound command and every typed key that is
// no word character the pending word is tried: abbrev_expand. A typed character:
// abbrev_typed_key before it is inserted, abbrev_after_insert afterwards.
void abbrev_note_char(int c);
void abbrev_expand();
void abbrev_typed_key(int code);
void abbrev_after_insert();

int cmd_add_abbrev(int f, int n);
int cmd_delete_abbrev(int f, int n);
int cmd_kill_abbrevs(int f, int n);
int cmd_describe_abbrevs(int f, int n);
int cmd_insert_abbrevs(int f, int n);
int cmd_define_abbrevs(int f, int n);
