// Macro values are texts: numbers are decimal texts, truth values "TRUE" and "FALSE",
// and a failed lookup or function gives "ERROR".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view ERROR_TEXT = "ERROR";
inline constexpr std::string_view TRUE_TEXT = "TRUE";
inline constexpr std::string_view FALSE_TEXT = "FALSE";
// The longest text an argument, a token or a function result holds; longer values
// are cut to it (never written past).
constexpr size_t VALUE_MAX = 127;

// Spaces and tabs, an optional "-" then an optional "+", then the leading digits.
// Numbers are 32-bit and wrap: more digits than fit keep the low 32 bits of the
// value, as the arithmetic functions do.
int32_t to_number(std::string_view text);
std::string number_text(int32_t n);
// "F..." is false, "T..." is true, anything else is true when its number is not 0.
bool to_truth(std::string_view text);
std::string_view truth_text(bool flag);
// Blanks, an optional sign, digits with at most one ".", then only blanks.
bool is_number(std::string_view text);
// The text cut to VALUE_MAX characters.
std::string_view value_cut(std::string_view text);
