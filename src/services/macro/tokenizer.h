// Cutting command lines into tokens: blanks separate tokens, a double quote starts a
// quoted token (kept as its first character, so the evaluator sees a string), and a
// tilde escapes the character after it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Room for a token: at most TOKEN_SIZE - 1 characters are kept.
constexpr int TOKEN_SIZE = 128;

// Reads the token that starts at `position` (after blanks) into `token`, keeping at
// most size - 1 characters (the rest is read and dropped). Returns the position just
// past the separator that ended it, or the end of the text.
size_t next_token(std::string_view text, size_t position, std::string& token, int size = TOKEN_SIZE);
