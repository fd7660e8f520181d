// The meaning of one token: every argument of a command line is a single token;
// functions take their arguments from the tokens after them, so calls nest.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "services/macro/value.h"

enum class TokenKind {
    empty,          // the empty text
    question,       // "@" prompt: the user's reply
    buffer_line,    // "#" buffer: its next line
    user_variable,  // "%" name
    editor_variable,// "$" name
    function,       // "&" name and its arguments
    directive,      // "!": no value
    label,          // "*": no value
    number,         // a digit first: the token itself
    string,         // a double quote first: the rest
    literal,        // anything else: the token itself
};

// Evaluations in progress one inside another; one more fails with a message, and so
// does everything around it, up to the argument that started it.
constexpr int MAX_EVALUATION_DEPTH = 200;

TokenKind token_kind(std::string_view token);
// The value of a token, or none (a directive, a label, an aborted question, a
// missing buffer, or nesting past MAX_EVALUATION_DEPTH).
std::optional<std::string> evaluate_token(std::string_view token);
// Cuts a value to at most `limit` bytes, never inside a character (UTF-8 mode), and
// notes the cut in MacroState::value_cut, so a setting it would spoil can refuse it.
void fit_value(std::string& text, size_t limit = VALUE_MAX);
// Bytes of a longer text enough for fit_value to find the last whole character and
// to see that the text was longer.
constexpr size_t VALUE_FIT_READ = VALUE_MAX + 4;
