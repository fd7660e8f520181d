// Questions on the message line: yes/no, strings, names with completion. While a
// command line supplies arguments (cmdline_active) the string and name prompts take
// its next argument instead of reading keys.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ground/status.h"

struct Buffer;
struct CommandEntry;

enum NameKind { NAME_BUFFER = 0, NAME_COMMAND = 1, NAME_FILE = 2 };

// What a completion that names one whole entry does: answer the prompt at once, or
// fill the name in and wait for RET (prompts whose answer writes over a file).
enum class CompletionAnswer { at_once, on_enter };

struct PromptState {
    int abort_key = 0x0147;  // ^G
    int quote_key = 0x0151;  // ^Q
    int sterm = 0x015B;      // ^[ : search-string terminator
    int isterm = 0x015B;     // incremental-search terminator
};
extern PromptState& prompt_state;  // in the editor record (top/editor_record.h)

int prompt_yes_no(std::string_view question);
// size is the reply buffer's size: at most size - 1 characters are stored.
int prompt_string(std::string_view prompt, std::string& reply, int size);
int prompt_string_until(std::optional<std::string_view> prompt, std::string& reply, int size,
                        int terminator);
int read_string(std::string& reply, int size, int terminator);
// The reply, or nullopt when aborted or a command-line argument failed.
std::optional<std::string> prompt_name(std::optional<std::string_view> prompt,
                                       std::optional<std::string_view> default_text,
                                       NameKind kind, int maximum,
                                       CompletionAnswer answer = CompletionAnswer::at_once);
const CommandEntry* prompt_command(std::string_view prompt);
Buffer* prompt_buffer(std::string_view prompt, std::string_view default_name, bool create);
std::optional<std::string> prompt_file_name(std::string_view prompt,
                                            CompletionAnswer answer = CompletionAnswer::at_once);
// Extends the reply in place (never beyond maximum characters), echoing what it
// adds; returns true when the reply is now one complete name.
bool complete_name(NameKind kind, std::string& reply, int maximum = 128);
int list_completions(NameKind kind, std::string_view reply);
void echo_input(std::string_view text);
// The bytes of the last character of a reply (empty for an empty reply); in UTF-8
// mode a reply is taken back a character at a time.
std::string_view last_character(std::string_view reply);
void echo_command(std::string_view text);
int key_to_char(int code);
int char_to_key(int c);
